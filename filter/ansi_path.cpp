#include "ansi_path.h"

#include <new>

namespace {

// A failed Win32 call as an HRESULT; never a success, even when the call
// left no error code behind.
HRESULT LastErrorResult()
{
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

} // namespace

HRESULT ToAnsiPath(LPCWSTR path, std::unique_ptr<char[]>& ansiPath)
{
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
    ansiPath = std::move(buffer);
    return S_OK;
}
