// The registry form of a GUID, as COM and DirectShow write it: 38 characters,
// braces, upper-case hexadecimal, e.g. {7A4E2B91-C5D3-4E8F-9B16-2D40F8A6C357}.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>

constexpr std::size_t GuidStringCharacters = 38;

// Zero-terminated: GuidStringCharacters + 1 elements.
using GuidString = std::array<char, GuidStringCharacters + 1>;
using GuidWideString = std::array<wchar_t, GuidStringCharacters + 1>;

GuidString FormatGuid(REFGUID guid) noexcept;
GuidWideString FormatGuidWide(REFGUID guid) noexcept;
