// The class identifier of "Tralmo Source Filter": the one definition that the
// filter, the factory table, registration and the tests all use.
#pragma once

#include <windows.h>

// {7A4E2B91-C5D3-4E8F-9B16-2D40F8A6C357}
inline constexpr CLSID CLSID_ModuleSourceFilter = {
    0x7a4e2b91, 0xc5d3, 0x4e8f, {0x9b, 0x16, 0x2d, 0x40, 0xf8, 0xa6, 0xc3, 0x57}};
