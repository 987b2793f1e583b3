#include "loadable_path.h"

#include <windows.h>

namespace {

// True when converting to the ANSI code page loses nothing: no character had
// to be replaced by the default one or by a look-alike.
bool AnsiSpells(const std::wstring& path)
{
    BOOL usedDefault = FALSE;
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), -1, nullptr, 0, nullptr,
                                          &usedDefault);
    return bytes > 0 && !usedDefault;
}

std::wstring ShortPathOf(const std::wstring& path)
{
    const DWORD lengthCharacters = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (lengthCharacters == 0) {
        return std::wstring();
    }
    std::wstring shortPath(lengthCharacters, L'\0');
    const DWORD written = GetShortPathNameW(path.c_str(), &shortPath[0], lengthCharacters);
    if (written == 0 || written >= lengthCharacters) {
        return std::wstring();
    }
    shortPath.resize(written);
    return shortPath;
}

} // namespace

std::wstring PathTheFilterCanOpen(const std::wstring& path)
{
    if (AnsiSpells(path)) {
        return path;
    }
    const std::wstring shortPath = ShortPathOf(path);
    return !shortPath.empty() && AnsiSpells(shortPath) ? shortPath : std::wstring();
}
