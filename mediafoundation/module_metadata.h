// A module's metadata as Media Foundation asks for it: "Title" and, when the
// module has one, "Description" (the IT song message), as text. Read-only,
// and without languages.
#pragma once

#include "unknown.h"

#include <windows.h>
#include <mfidl.h>

#include <string>

class ModuleMetadata : public ForwardingUnknown<CUnknown, IMFMetadata> {
public:
    // Empty texts are left out.
    static HRESULT Create(const std::wstring& title, const std::wstring& songMessage, IMFMetadata** metadata);

    // IUnknown: through the owner (ForwardingUnknown).
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IMFMetadata
    HRESULT STDMETHODCALLTYPE SetLanguage(LPCWSTR language) override;
    HRESULT STDMETHODCALLTYPE GetLanguage(LPWSTR* language) override;
    HRESULT STDMETHODCALLTYPE GetAllLanguages(PROPVARIANT* languages) override;
    HRESULT STDMETHODCALLTYPE SetProperty(LPCWSTR name, const PROPVARIANT* value) override;
    HRESULT STDMETHODCALLTYPE GetProperty(LPCWSTR name, PROPVARIANT* value) override;
    HRESULT STDMETHODCALLTYPE DeleteProperty(LPCWSTR name) override;
    HRESULT STDMETHODCALLTYPE GetAllPropertyNames(PROPVARIANT* names) override;

private:
    ModuleMetadata(const std::wstring& title, const std::wstring& songMessage);

    struct Property {
        const wchar_t* name;
        std::wstring text;
    };
    Property properties_[2];
};
