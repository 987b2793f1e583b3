// Registration of every class in the factory table, as regsvr32 asks for it.
#pragma once

#include <windows.h>

// Registering: writes HKCR\CLSID\{class} (default value the template's name)
// with InprocServer32 (the module's full path, ThreadingModel "Both") for
// each class, then enters each class with setup data in the filter mapper
// (replacing an earlier entry). Unregistering: removes the filter mapper
// entries and then, if that succeeded, each class's CLSID key with all its
// subkeys. Entries already absent count as removed. Returns the first
// failure; what was written before it stays. Needs DllEntryPoint's module
// handle (E_UNEXPECTED without one).
HRESULT AMovieDllRegisterServer2(BOOL registering);
