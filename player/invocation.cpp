/*
 * Reads the launcher's environment variables and falls back to fixed text.
 */
#include "invocation.h"

#include <windows.h>

std::wstring AudioDeviceDescription()
{
    // Only the variable's presence counts; its value is not read, so "0" selects the null device
    // as well.
    return GetEnvironmentVariableW(L"TRALMO_NULL_AUDIO", nullptr, 0) > 0
               ? L"playing to a null audio device (no sound card found)"
               : L"playing to the default audio device";
}

std::wstring CommandName()
{
    wchar_t name[MAX_PATH] = {};
    const DWORD lengthCharacters = GetEnvironmentVariableW(L"TRALMO_PLAYER_COMMAND", name, MAX_PATH);
    // A value too long for the buffer returns the size it needs, at least MAX_PATH, and is treated
    // like an unset one.
    return lengthCharacters > 0 && lengthCharacters < MAX_PATH ? std::wstring(name)
                                                               : std::wstring(L"tralmo_player");
}
