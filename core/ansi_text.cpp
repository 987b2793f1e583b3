#include "ansi_text.h"

#include "bstr.h"
#include "last_error_result.h"

#include <oleauto.h>

HRESULT AnsiTextToBstr(const char* text, BSTR* converted)
{
    *converted = nullptr;
    // UTF-16 length with the terminating null.
    const int lengthWithNull = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (lengthWithNull <= 0) {
        return LastErrorResult();
    }
    Bstr result(SysAllocStringLen(nullptr, static_cast<UINT>(lengthWithNull - 1)));
    if (result.Get() == nullptr) {
        return E_OUTOFMEMORY;
    }
    // A string left unwritten must not be handed out as text, so any 0 here
    // is a failure.
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, result.Get(), lengthWithNull) <= 0) {
        return LastErrorResult();
    }
    *converted = result.Detach();
    return S_OK;
}
