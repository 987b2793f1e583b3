/*
 * Converts a path in two passes, one to size a local buffer and one to fill it.
 */
#include "ansi_path.h"

#include "last_error_result.h"

#include <new>

HRESULT ToAnsiPath(LPCWSTR path, std::unique_ptr<char[]>& ansiPath)
{
    // With -1 the size counts the terminator too: "a.it" gives 5 bytes.
    constexpr int kTerminated = -1;
    const int sizeBytes = WideCharToMultiByte(CP_ACP, 0, path, kTerminated, nullptr, 0, nullptr, nullptr);
    if (sizeBytes <= 0) {
        return LastErrorResult();
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(sizeBytes)]);
    if (!buffer) {
        return E_OUTOFMEMORY;
    }
    if (WideCharToMultiByte(CP_ACP, 0, path, kTerminated, buffer.get(), sizeBytes, nullptr, nullptr) <= 0) {
        return LastErrorResult();
    }
    // Replaced only here, so any failure above leaves the caller's earlier `ansiPath` intact.
    ansiPath = std::move(buffer);
    return S_OK;
}
