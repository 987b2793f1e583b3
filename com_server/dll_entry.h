// What the module's exported entry points call: DllMain passes its arguments
// to DllEntryPoint; DllGetClassObject and DllCanUnloadNow answer from the
// factory table.
#pragma once

#include <windows.h>

// Process attach: records `module`, turns off thread notifications and calls
// the table's init functions with TRUE. Process detach: calls them with
// FALSE. Always returns TRUE.
BOOL WINAPI DllEntryPoint(HINSTANCE module, ULONG reason, LPVOID reserved);

// The handle recorded at process attach; null before it.
HINSTANCE DllModuleHandle();

// A new class factory for `classId` as `riid` (IID_IUnknown or
// IID_IClassFactory). CLASS_E_CLASSNOTAVAILABLE for a class not in the table,
// E_NOINTERFACE for another interface, E_OUTOFMEMORY, E_POINTER.
HRESULT DllGetClassObjectFromTemplates(REFCLSID classId, REFIID riid, void** ppv);

// S_FALSE while the server is locked or any object of the module (class
// factories included) is alive; else S_OK.
HRESULT DllCanUnloadNowFromTemplates();
