// A read-only property store over one module: System.Title, System.Media.Duration
// and System.Comment, from its title, length and song message. As a property
// handler it is initialised once from a stream (the search indexer's way: a
// stream, never a path); a media source hands out one filled from the module
// it holds.
//
// lock_ guards initialized_ and properties_: Initialize fills them under it,
// once, and every reader takes it. The class is registered "Both", so any
// thread may call.
#pragma once

#include "critical_section.h"
#include "unknown.h"

#include <windows.h>
#include <propsys.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ModuleProperties;

class ModulePropertyStore
    : public ForwardingUnknown<CUnknown, IInitializeWithStream, IPropertyStore, IPropertyStoreCapabilities> {
public:
    // For the factory table: a store not yet initialised.
    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* result);

    // A store already holding `properties` (of a module a media source has
    // read), as interface `riid`. E_POINTER; E_NOINTERFACE; E_OUTOFMEMORY.
    static HRESULT CreateWithProperties(const ModuleProperties& properties, REFIID riid, void** ppv);

    // IUnknown: through the owner (ForwardingUnknown).
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IInitializeWithStream: reads the whole stream (at most kMostModuleBytes)
    // and the module in it. HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED) once
    // initialised; STG_E_ACCESSDENIED for a mode that asks to write;
    // HRESULT_FROM_WIN32(ERROR_BAD_FORMAT) for what is no module,
    // HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE) for a stream past the bound,
    // the stream's own failures. A failed Initialize leaves the store empty
    // and uninitialised.
    HRESULT STDMETHODCALLTYPE Initialize(IStream* stream, DWORD mode) override;

    // IPropertyStore: read-only. Before Initialize the store is empty.
    // GetValue of a key the module lacks gives S_OK and VT_EMPTY.
    HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override;
    HRESULT STDMETHODCALLTYPE GetAt(DWORD index, PROPERTYKEY* key) override;
    HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override;
    HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY key, REFPROPVARIANT value) override;
    HRESULT STDMETHODCALLTYPE Commit() override;

    // IPropertyStoreCapabilities: S_FALSE for every key.
    HRESULT STDMETHODCALLTYPE IsPropertyWritable(REFPROPERTYKEY key) override;

private:
    explicit ModulePropertyStore(LPUNKNOWN outer);

    // Fills the store and marks it initialised. Caller holds lock_.
    void Fill(const ModuleProperties& properties);

    struct Property {
        PROPERTYKEY key;
        std::wstring text;        // VT_LPWSTR when `isNumber` is false
        std::uint64_t number = 0; // VT_UI8 when `isNumber` is true
        bool isNumber = false;
    };
    // Caller holds lock_.
    const Property* Find(REFPROPERTYKEY key) const;

    CriticalSection lock_;
    bool initialized_ = false;
    std::vector<Property> properties_;
};
