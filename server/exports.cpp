// The entry points COM and regsvr32 call, exported undecorated by tralmo.def.
#include "dll_entry.h"
#include "module_registration.h"
#include "register_server.h"

#include <windows.h>
#include <objbase.h>
#include <olectl.h>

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
    // The class goes in first; if the file types then fail, their error is returned and the class
    // registration stays.
    const HRESULT hr = AMovieDllRegisterServer2(TRUE);
    if (FAILED(hr)) {
        return hr;
    }
    return RegisterModuleFileTypes();
}

STDAPI DllUnregisterServer()
{
    // The reverse order of registration: a failure here returns before the class registration is
    // touched.
    const HRESULT hr = UnregisterModuleFileTypes();
    if (FAILED(hr)) {
        return hr;
    }
    return AMovieDllRegisterServer2(FALSE);
}
