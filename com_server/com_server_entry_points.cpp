/*
 * Forwards the DLL's exports to the shared table-driven code and sets the order of registration
 * work. Each of the two registration functions runs its second step only if the first succeeded.
 */
#include "com_server_entry_points.h"

#include "class_registration.h"
#include "dll_entry.h"

#include <windows.h>
#include <objbase.h>
#include <olectl.h>

// C linkage: the C runtime's DLL startup calls DllMain by that name.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    return DllEntryPoint(module, reason, reserved);
}

STDAPI DllGetClassObject(REFCLSID classId, REFIID riid, LPVOID* ppv)
{
    return DllGetClassObjectFromTemplates(classId, riid, ppv);
}

STDAPI DllCanUnloadNow()
{
    return DllCanUnloadNowFromTemplates();
}

STDAPI DllRegisterServer()
{
    const HRESULT hr = RegisterComClasses(TRUE);
    if (FAILED(hr)) {
        return hr;
    }
    return RegisterServerEntries();
}

STDAPI DllUnregisterServer()
{
    // Undoes registration in reverse, so that no entry is left naming a class already removed.
    const HRESULT hr = UnregisterServerEntries();
    if (FAILED(hr)) {
        return hr;
    }
    return RegisterComClasses(FALSE);
}
