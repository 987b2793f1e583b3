/*
 * Converts text from the system's ANSI code page to UTF-16, measuring first and converting second.
 */
#include "benchmark_modules.h"

#include <windows.h>

#include <algorithm>

std::wstring WideFromAnsi(const std::string& ansi)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(length, 1)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &wide[0], length);
    // The measured length includes the terminator, dropped here: "abc" measures 4 and ends as 3.
    wide.resize(wide.size() - 1);
    return wide;
}
