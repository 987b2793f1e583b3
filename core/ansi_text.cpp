#include "ansi_text.h"

#include "bstr.h"
#include "last_error_result.h"

#include <oleauto.h>

#include <new>

HRESULT ConvertAnsiText(const char* text, std::wstring& converted)
{
    converted.clear();
    // UTF-16 length with the terminating null.
    const int lengthWithNull = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (lengthWithNull <= 0) {
        return LastErrorResult();
    }
    std::wstring result(static_cast<std::size_t>(lengthWithNull), L'\0');
    // A string left unwritten must not be handed out as text, so any 0 here
    // is a failure.
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, result.data(), lengthWithNull) <= 0) {
        return LastErrorResult();
    }
    result.resize(static_cast<std::size_t>(lengthWithNull - 1));
    converted = std::move(result);
    return S_OK;
}

std::wstring WideFromAnsi(const char* text)
{
    std::wstring converted;
    if (text != nullptr) {
        // A text that cannot be converted is left out, as one that is missing.
        ConvertAnsiText(text, converted);
    }
    return converted;
}

HRESULT AnsiTextToBstr(const char* text, BSTR* converted)
{
    *converted = nullptr;
    std::wstring wide;
    try {
        const HRESULT hr = ConvertAnsiText(text, wide);
        if (FAILED(hr)) {
            return hr;
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    Bstr result(SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size())));
    if (result.Get() == nullptr) {
        return E_OUTOFMEMORY;
    }
    *converted = result.Detach();
    return S_OK;
}
