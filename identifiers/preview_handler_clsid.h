// The class identifier of "Tralmo Module Preview Handler", the one class of
// tralmo_preview.dll: used by its factory table, its registration and the tests.
#pragma once

#include <windows.h>

// {38521F5E-0FBF-47F0-A8DB-9C4DFC9F0F11}
inline constexpr CLSID CLSID_ModulePreviewHandler = {
    0x38521f5e, 0x0fbf, 0x47f0, {0xa8, 0xdb, 0x9c, 0x4d, 0xfc, 0x9f, 0x0f, 0x11}};
