#include "unknown.h"

namespace {
volatile LONG g_objectsActive = 0;
}

CUnknown::CUnknown(LPCTSTR /*name*/, LPUNKNOWN outer)
    : owner_(outer != nullptr ? outer
                              : reinterpret_cast<LPUNKNOWN>(static_cast<INonDelegatingUnknown*>(this)))
{
    InterlockedIncrement(&g_objectsActive);
}

CUnknown::~CUnknown()
{
    InterlockedDecrement(&g_objectsActive);
}

HRESULT STDMETHODCALLTYPE CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IUnknown)) {
        // The non-delegating unknown has IUnknown's layout; handing it out is
        // how an aggregating outer object reaches our interfaces.
        *ppv = static_cast<INonDelegatingUnknown*>(this);
        NonDelegatingAddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CUnknown::NonDelegatingAddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG STDMETHODCALLTYPE CUnknown::NonDelegatingRelease()
{
    const LONG remaining = InterlockedDecrement(&references_);
    if (remaining == 0) {
        // Guard against a re-entrant final release from the destructor.
        references_ = 1;
        OnLastRelease();
        delete this;
        return 0;
    }
    return static_cast<ULONG>(remaining);
}

LONG CUnknown::ObjectsActive()
{
    return g_objectsActive;
}

HRESULT GetInterface(LPUNKNOWN object, void** ppv)
{
    *ppv = object;
    object->AddRef();
    return S_OK;
}
