/*
 * Writes wide text straight to the Windows handle behind a C stream and answers questions about
 * that handle. WriteText asks whether the handle is a console, and either passes the characters on
 * unchanged or converts them to UTF-8 bytes first.
 */
#include "console_output.h"

#include <windows.h>
#include <io.h>

namespace {

HANDLE HandleOf(std::FILE* stream)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

std::string Utf8Of(const std::wstring& text)
{
    // The length is passed explicitly, so no terminator is counted or converted. The first call
    // only measures the bytes; the second fills a string of exactly that size.
    const int lengthCharacters = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), lengthCharacters, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return std::string();
    }
    std::string converted(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), lengthCharacters, &converted[0], bytes, nullptr, nullptr);
    return converted;
}

} // namespace

void WriteText(std::FILE* stream, const std::wstring& text)
{
    const HANDLE handle = HandleOf(stream);
    if (text.empty() || handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        return;
    }
    // Nothing of ours goes through stdio's buffers, so the order holds.
    DWORD consoleMode = 0;
    // GetConsoleMode succeeds only on a console handle, so its failure selects the byte path for
    // pipes and files.
    if (GetConsoleMode(handle, &consoleMode)) {
        DWORD written = 0;
        WriteConsoleW(handle, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const std::string bytes = Utf8Of(text);
    // WriteFile requires this count because no OVERLAPPED structure is passed.
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool IsInteractive(std::FILE* stream)
{
    const HANDLE handle = HandleOf(stream);
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR;
}

int ConsoleColumns(std::FILE* stream)
{
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    if (!GetConsoleScreenBufferInfo(HandleOf(stream), &info)) {
        return 0;
    }
    // The window's edges are both inclusive: columns 0 to 79 make 80.
    return info.srWindow.Right - info.srWindow.Left + 1;
}
