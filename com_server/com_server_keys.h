// The COM class keys of an in-process server under HKEY_CLASSES_ROOT:
// CLSID\{class} with its name, and InprocServer32 with the module's path and
// the "Both" threading model.
#pragma once

#include "factory_template.h"

#include <windows.h>

// Creates or overwrites the keys of `factoryTemplate`'s class.
HRESULT RegisterComServer(const CFactoryTemplate& factoryTemplate, LPCWSTR modulePath);

// Deletes CLSID\{classId} with all its subkeys; S_OK when it is not there.
HRESULT UnregisterComServer(REFCLSID classId);
