// The entry points COM and regsvr32 call, exported undecorated by tralmo_mf.def.
#include "dll_entry.h"
#include "handler_registration.h"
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

// The class first, then the handler entries that name it.
STDAPI DllRegisterServer()
{
    const HRESULT hr = AMovieDllRegisterServer2(TRUE);
    if (FAILED(hr)) {
        return hr;
    }
    return RegisterByteStreamHandlers();
}

STDAPI DllUnregisterServer()
{
    const HRESULT hr = UnregisterByteStreamHandlers();
    if (FAILED(hr)) {
        return hr;
    }
    return AMovieDllRegisterServer2(FALSE);
}
