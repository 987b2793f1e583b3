/*
 * Serves IMFMetadata from two pairs of name and text that are fixed at construction.
 * GetAllPropertyNames and GetProperty both pass over a pair with an empty text, so a name that is
 * listed can also be read. Strings go out as copies in task memory inside a PROPVARIANT, which the
 * caller frees with PropVariantClear. The methods for languages and for changing properties return
 * E_NOTIMPL.
 */
#include "module_metadata.h"

#include "com_ptr.h"

#include <mferror.h>
#include <objbase.h>

#include <cstring>
#include <cwchar>
#include <new>

namespace {

// A copy of `text` in task memory, as PROPVARIANT strings are held.
LPWSTR TaskMemoryCopy(const wchar_t* text, std::size_t lengthCharacters)
{
    // One character more for the terminator: "Title" has 5, so (5 + 1) * 2 = 12 bytes.
    LPWSTR copy = static_cast<LPWSTR>(CoTaskMemAlloc((lengthCharacters + 1) * sizeof(wchar_t)));
    if (copy != nullptr) {
        std::memcpy(copy, text, lengthCharacters * sizeof(wchar_t));
        copy[lengthCharacters] = L'\0';
    }
    return copy;
}

} // namespace

ModuleMetadata::ModuleMetadata(const std::wstring& title, const std::wstring& songMessage)
    : ForwardingUnknown(TEXT("Module metadata"), nullptr), properties_{{L"Title", title},
                                                                       {L"Description", songMessage}}
{
}

HRESULT ModuleMetadata::Create(const std::wstring& title, const std::wstring& songMessage,
                               IMFMetadata** metadata)
{
    if (metadata == nullptr) {
        return E_POINTER;
    }
    *metadata = nullptr;
    // Copying the texts may throw as well as the allocation, and no exception may leave through a
    // COM-style HRESULT call.
    try {
        ComPtr<IMFMetadata> created(new ModuleMetadata(title, songMessage));
        *metadata = created.Detach();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT STDMETHODCALLTYPE ModuleMetadata::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IMFMetadata)) {
        return GetInterface(static_cast<IMFMetadata*>(this), ppv);
    }
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE ModuleMetadata::SetLanguage(LPCWSTR /*language*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleMetadata::GetLanguage(LPWSTR* /*language*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleMetadata::GetAllLanguages(PROPVARIANT* /*languages*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleMetadata::SetProperty(LPCWSTR /*name*/, const PROPVARIANT* /*value*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleMetadata::GetProperty(LPCWSTR name, PROPVARIANT* value)
{
    if (name == nullptr || value == nullptr) {
        return E_POINTER;
    }
    // Leaves VT_EMPTY for the failures below. Old contents are overwritten and not freed, so the
    // caller clears them beforehand.
    PropVariantInit(value);
    for (const Property& property : properties_) {
        // The comparison is case-sensitive: "title" does not find "Title". An empty text ends as
        // MF_E_PROPERTY_NOT_FOUND, like an unknown name.
        if (property.text.empty() || std::wcscmp(property.name, name) != 0) {
            continue;
        }
        LPWSTR text = TaskMemoryCopy(property.text.data(), property.text.size());
        if (text == nullptr) {
            return E_OUTOFMEMORY;
        }
        value->vt = VT_LPWSTR;
        value->pwszVal = text;
        return S_OK;
    }
    return MF_E_PROPERTY_NOT_FOUND;
}

HRESULT STDMETHODCALLTYPE ModuleMetadata::DeleteProperty(LPCWSTR /*name*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleMetadata::GetAllPropertyNames(PROPVARIANT* names)
{
    if (names == nullptr) {
        return E_POINTER;
    }
    PropVariantInit(names);
    ULONG count = 0;
    for (const Property& property : properties_) {
        count += property.text.empty() ? 0 : 1;
    }
    // With no texts the result stays VT_EMPTY, not a vector of length 0.
    if (count == 0) {
        return S_OK;
    }
    LPWSTR* elements = static_cast<LPWSTR*>(CoTaskMemAlloc(count * sizeof(LPWSTR)));
    if (elements == nullptr) {
        return E_OUTOFMEMORY;
    }
    names->vt = VT_VECTOR | VT_LPWSTR;
    // Counts only the names already copied, so that PropVariantClear can undo a partial list: if
    // the second copy fails, cElems is 1 and the first name and the array are freed.
    names->calpwstr.cElems = 0;
    names->calpwstr.pElems = elements;
    for (const Property& property : properties_) {
        if (property.text.empty()) {
            continue;
        }
        LPWSTR name = TaskMemoryCopy(property.name, std::wcslen(property.name));
        if (name == nullptr) {
            PropVariantClear(names);
            return E_OUTOFMEMORY;
        }
        elements[names->calpwstr.cElems++] = name;
    }
    return S_OK;
}
