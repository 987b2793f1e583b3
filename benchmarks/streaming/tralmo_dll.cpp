/*
 * Gets a class factory straight from a DLL's DllGetClassObject, without the registry, and makes
 * filters with it. The constructor either ends with a factory or throws, so NewFilter uses
 * factory_ unchecked.
 */
#include "tralmo_dll.h"

#include "streaming_chain.h"

#include <module_source_filter_clsid.h>

#include <stdexcept>

TralmoDll::TralmoDll(const std::wstring& path) : module_(LoadLibraryW(path.c_str()))
{
    if (module_ == nullptr) {
        throw std::runtime_error("tralmo.dll cannot be loaded");
    }
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    // GetProcAddress returns a generic FARPROC; going through void* avoids compiler warnings about
    // casts between unlike function types.
    const auto getClassObject = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
    if (getClassObject == nullptr) {
        throw std::runtime_error("tralmo.dll has no DllGetClassObject");
    }
    const HRESULT hr = getClassObject(CLSID_ModuleSourceFilter, IID_IClassFactory, factory_.ReceiveVoid());
    if (FAILED(hr)) {
        Fail("DllGetClassObject", hr);
    }
}

TralmoDll::~TralmoDll()
{
    // The factory goes first; the library stays loaded, as COM would keep it
    // until CoFreeUnusedLibraries.
    factory_.Reset();
}

ComPtr<IBaseFilter> TralmoDll::NewFilter()
{
    ComPtr<IBaseFilter> filter;
    // The null is the outer object: the filter is not aggregated.
    const HRESULT hr = factory_->CreateInstance(nullptr, IID_IBaseFilter, filter.ReceiveVoid());
    if (FAILED(hr)) {
        Fail("the filter's creation", hr);
    }
    return filter;
}
