/*
 * Turns wide text into the console's bytes for a stdio stream, and tells whether that stream is a
 * character device.
 */
#include "console_output.h"

#include <windows.h>
#include <io.h>

void WriteText(std::FILE* stream, const std::wstring& text)
{
    if (text.empty()) {
        return;
    }
    UINT codePage = GetConsoleOutputCP();
    if (codePage == 0) {
        codePage = CP_ACP;
    }
    const int lengthCharacters = static_cast<int>(text.size());
    // The first call only measures; the explicit length leaves out the terminator, so no null byte
    // is written.
    const int bytes =
        WideCharToMultiByte(codePage, 0, text.c_str(), lengthCharacters, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return;
    }
    std::string converted(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, 0, text.c_str(), lengthCharacters, &converted[0], bytes, nullptr, nullptr);
    std::fwrite(converted.data(), 1, converted.size(), stream);
    // Flushed at once so that text without a newline appears too.
    std::fflush(stream);
}

bool IsInteractive(std::FILE* stream)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR;
}
