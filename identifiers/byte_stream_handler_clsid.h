// The class identifier of "Tralmo Module Byte Stream Handler", the Media
// Foundation class of tralmo_mf.dll: used by its factory table, its
// registration, the player and the tests.
#pragma once

#include <windows.h>

// {3E9C51D4-8A27-4B6F-A1D0-5C72E94B0F18}
inline constexpr CLSID CLSID_ModuleByteStreamHandler = {
    0x3e9c51d4, 0x8a27, 0x4b6f, {0xa1, 0xd0, 0x5c, 0x72, 0xe9, 0x4b, 0x0f, 0x18}};
