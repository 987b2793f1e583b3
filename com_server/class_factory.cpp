#include "class_factory.h"

#include <new>

namespace {
volatile LONG g_serverLocks = 0;

// Runs the template's create function; no C++ exception gets past it.
CUnknown* CreateObject(const CFactoryTemplate& factoryTemplate, LPUNKNOWN outer, HRESULT* result)
{
    try {
        return factoryTemplate.m_lpfnNew(outer, result);
    } catch (const std::bad_alloc&) {
        *result = E_OUTOFMEMORY;
    } catch (...) {
        *result = E_FAIL;
    }
    return nullptr;
}
} // namespace

CClassFactory::CClassFactory(const CFactoryTemplate* factoryTemplate)
    : ForwardingUnknown(TEXT("CClassFactory"), nullptr), factoryTemplate_(factoryTemplate)
{
}

HRESULT STDMETHODCALLTYPE CClassFactory::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IClassFactory)) {
        return GetInterface(static_cast<IClassFactory*>(this), ppv);
    }
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE CClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    // An aggregated object can only be handed to its outer object as its
    // non-delegating IUnknown.
    if (outer != nullptr && !IsEqualIID(riid, IID_IUnknown)) {
        return CLASS_E_NOAGGREGATION;
    }

    HRESULT result = S_OK;
    CUnknown* object = CreateObject(*factoryTemplate_, outer, &result);
    if (object == nullptr) {
        return FAILED(result) ? result : E_OUTOFMEMORY;
    }
    if (FAILED(result)) {
        delete object;
        return result;
    }

    // The query's reference is the caller's; a failed query leaves none, and
    // the object goes.
    object->NonDelegatingAddRef();
    result = object->NonDelegatingQueryInterface(riid, ppv);
    object->NonDelegatingRelease();
    return result;
}

HRESULT STDMETHODCALLTYPE CClassFactory::LockServer(BOOL lock)
{
    if (lock) {
        InterlockedIncrement(&g_serverLocks);
        return S_OK;
    }
    // An unlock without a lock must not cancel another client's lock.
    for (;;) {
        const LONG locks = g_serverLocks;
        if (locks == 0) {
            return E_UNEXPECTED;
        }
        if (InterlockedCompareExchange(&g_serverLocks, locks - 1, locks) == locks) {
            return S_OK;
        }
    }
}

LONG CClassFactory::ServerLocks()
{
    return g_serverLocks;
}
