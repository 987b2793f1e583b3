#include "ansi_path.h"

#include "last_error_result.h"

#include <new>

namespace {

constexpr int kTerminated = -1;

// One conversion, into `buffer` of `sizeBytes` (or, with none, the size it
// takes): the bytes written, or 0 with the error in GetLastError. `inexact`
// is set when some character has no exact counterpart in the code page.
int ConvertExactly(LPCWSTR path, char* buffer, int sizeBytes, bool& inexact)
{
    // UTF-8 holds every character but a lone surrogate, and takes neither
    // the best-fit flag nor the default-character report: such a name
    // fails to convert instead.
    if (GetACP() == CP_UTF8) {
        const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, path, kTerminated, buffer,
                                                sizeBytes, nullptr, nullptr);
        inexact = written <= 0 && GetLastError() == ERROR_NO_UNICODE_TRANSLATION;
        return written;
    }
    BOOL usedDefault = FALSE;
    const int written = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path, kTerminated, buffer,
                                            sizeBytes, nullptr, &usedDefault);
    inexact = usedDefault != FALSE;
    return written;
}

} // namespace

HRESULT ToExactAnsiPath(LPCWSTR path, std::unique_ptr<char[]>& ansiPath)
{
    bool inexact = false;
    const int sizeBytes = ConvertExactly(path, nullptr, 0, inexact);
    if (inexact) {
        return S_FALSE;
    }
    if (sizeBytes <= 0) {
        return LastErrorResult();
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(sizeBytes)]);
    if (!buffer) {
        return E_OUTOFMEMORY;
    }
    if (ConvertExactly(path, buffer.get(), sizeBytes, inexact) <= 0) {
        return inexact ? S_FALSE : LastErrorResult();
    }
    if (inexact) {
        return S_FALSE;
    }
    ansiPath = std::move(buffer);
    return S_OK;
}
