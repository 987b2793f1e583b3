/*
 * Looks up text in the loaded module and returns it as a BSTR converted from the ANSI code page.
 * Both lookups check their pointers, take Lock, require Loaded and convert DUMB's string before
 * the lock is released, so a concurrent load cannot free the module in mid-conversion.
 */
#include "module_text.h"

#include <oleauto.h>
#include <vfwmsgs.h>

#include <dumb.h>

#include "bstr.h"
#include "last_error_result.h"
#include "playback_state.h"

HRESULT AnsiTextToBstr(const char* text, BSTR* converted)
{
    *converted = nullptr;
    // UTF-16 length with the terminating null.
    const int lengthWithNull = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    // Even an empty text measures 1 for its null, so 0 can only mean failure.
    if (lengthWithNull <= 0) {
        return LastErrorResult();
    }
    // SysAllocStringLen adds room for the null itself: "abc" measures 4, asks for 3 characters,
    // and the second conversion may still write 4.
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
