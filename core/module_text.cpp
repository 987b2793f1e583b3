#include "module_text.h"

#include <oleauto.h>
#include <vfwmsgs.h>

#include <dumb.h>

#include <memory>
#include <type_traits>

#include "playback_state.h"

namespace {

struct BstrFreer {
    void operator()(OLECHAR* text) const { SysFreeString(text); }
};
using BstrHandle = std::unique_ptr<std::remove_pointer_t<BSTR>, BstrFreer>;

HRESULT LastConversionError()
{
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

} // namespace

HRESULT AnsiTextToBstr(const char* text, BSTR* converted)
{
    *converted = nullptr;
    // UTF-16 length with the terminating null.
    const int lengthWithNull = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (lengthWithNull <= 0) {
        return LastConversionError();
    }
    BstrHandle result(SysAllocStringLen(nullptr, static_cast<UINT>(lengthWithNull - 1)));
    if (!result) {
        return E_OUTOFMEMORY;
    }
    // A string left unwritten must not be handed out as text, so any 0 here
    // is a failure.
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, result.get(), lengthWithNull) <= 0) {
        return LastConversionError();
    }
    *converted = result.release();
    return S_OK;
}

HRESULT PlaybackState::GetTagText(const char* key, BSTR* text)
{
    if (text == nullptr || key == nullptr) {
        return E_POINTER;
    }
    ScopedLock lock(Lock);
    if (Loaded == 0) {
        return VFW_E_NOT_FOUND;
    }
    const char* tag = duh_get_tag(Duh.get(), key);
    if (tag == nullptr) {
        return VFW_E_NOT_FOUND;
    }
    return AnsiTextToBstr(tag, text);
}

HRESULT PlaybackState::GetSongMessage(BSTR* text)
{
    if (text == nullptr) {
        return E_POINTER;
    }
    ScopedLock lock(Lock);
    if (Loaded == 0) {
        return VFW_E_NOT_FOUND;
    }
    DUMB_IT_SIGDATA* itData = duh_get_it_sigdata(Duh.get());
    if (itData == nullptr) {
        return VFW_E_NOT_FOUND;
    }
    const unsigned char* message = dumb_it_sd_get_song_message(itData);
    if (message == nullptr) {
        return VFW_E_NOT_FOUND;
    }
    return AnsiTextToBstr(reinterpret_cast<const char*>(message), text);
}
