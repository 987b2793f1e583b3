/*
 * Carries out the module's load, unload and class-object requests over the table g_Templates.
 * Attaching stores the module handle and runs the init routines; a request for a class object
 * finds the matching template and wraps it in a new CClassFactory, which later creates the
 * objects. Unloading is allowed once the server locks and the live objects are both down to zero.
 */
#include "dll_entry.h"

#include "class_factory.h"
#include "factory_template.h"

#include <new>

namespace {
HINSTANCE g_module = nullptr;

// One routine serves both loading and unloading, told apart by the flag; entries without one are
// skipped.
void CallInitRoutines(BOOL loading)
{
    for (int index = 0; index < g_cTemplates; ++index) {
        const CFactoryTemplate& factoryTemplate = g_Templates[index];
        if (factoryTemplate.m_lpfnInit != nullptr) {
            factoryTemplate.m_lpfnInit(loading, factoryTemplate.m_ClsID);
        }
    }
}

const CFactoryTemplate* FindTemplate(REFCLSID classId)
{
    for (int index = 0; index < g_cTemplates; ++index) {
        if (g_Templates[index].IsClassID(classId)) {
            return &g_Templates[index];
        }
    }
    return nullptr;
}
} // namespace

BOOL WINAPI DllEntryPoint(HINSTANCE module, ULONG reason, LPVOID /*reserved*/)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        // Stored before the init routines run, so that DllModuleHandle already answers if they
        // ask.
        g_module = module;
        // Fails, harmlessly, for a module with static TLS (the C runtime's);
        // the notifications are then delivered and ignored.
        DisableThreadLibraryCalls(module);
        CallInitRoutines(TRUE);
        break;
    case DLL_PROCESS_DETACH:
        CallInitRoutines(FALSE);
        break;
    default:
        break;
    }
    return TRUE;
}

HINSTANCE DllModuleHandle()
{
    return g_module;
}

HRESULT DllGetClassObjectFromTemplates(REFCLSID classId, REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    // Checked before the table, so an unsupported interface gives E_NOINTERFACE even for an
    // unknown class.
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) {
        return E_NOINTERFACE;
    }
    const CFactoryTemplate* factoryTemplate = FindTemplate(classId);
    if (factoryTemplate == nullptr) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }

    CClassFactory* factory = new (std::nothrow) CClassFactory(factoryTemplate);
    if (factory == nullptr) {
        return E_OUTOFMEMORY;
    }
    // This temporary reference keeps the factory alive during the query. After a successful query
    // the release leaves the caller's reference; after a failed one it drops the last, and the
    // factory is destroyed.
    factory->NonDelegatingAddRef();
    const HRESULT result = factory->NonDelegatingQueryInterface(riid, ppv);
    factory->NonDelegatingRelease();
    return result;
}

HRESULT DllCanUnloadNowFromTemplates()
{
    if (CClassFactory::ServerLocks() > 0 || CUnknown::ObjectsActive() > 0) {
        return S_FALSE;
    }
    return S_OK;
}
