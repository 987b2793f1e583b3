// The class identifier of "Tralmo Module Property Handler", the one class of
// tralmo_props.dll: used by its factory table, its registration and the tests.
#pragma once

#include <windows.h>

// {74929B9F-8A65-46D8-9F15-DE4E15147C03}
inline constexpr CLSID CLSID_ModulePropertyHandler = {
    0x74929b9f, 0x8a65, 0x46d8, {0x9f, 0x15, 0xde, 0x4e, 0x15, 0x14, 0x7c, 0x03}};
