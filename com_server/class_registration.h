// Registration of every class in the factory table, as regsvr32 asks for it.
#pragma once

#include <windows.h>

// Registering: writes HKCR\CLSID\{class} (default value the template's name)
// with InprocServer32 (the module's full path, ThreadingModel "Both") for
// each class. Unregistering: removes each class's CLSID key with all its
// subkeys; keys already absent count as removed. Returns the first failure;
// what was written before it stays. Needs DllEntryPoint's module handle
// (E_UNEXPECTED without one).
HRESULT RegisterComClasses(BOOL registering);
