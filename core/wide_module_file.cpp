/*
 * Turns a wide path into a C stream by way of a Win32 handle and a descriptor, then lends that
 * stream to DUMB through a DUMBFILE.
 */
#include "wide_module_file.h"

#include "last_error_result.h"

#include <dumb.h>
#include <fcntl.h>
#include <io.h>

#include <cstdint>

HRESULT WideModuleFile::Open(LPCWSTR path)
{
    file_.reset();
    const HANDLE handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return LastErrorResult();
    }
    // From here the descriptor, and then the stream, owns the handle.
    const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        return E_OUTOFMEMORY;
    }
    std::FILE* stream = _fdopen(descriptor, "rb");
    if (stream == nullptr) {
        // Closing the descriptor also closes the handle under it, so CloseHandle here would close
        // it twice.
        _close(descriptor);
        return E_OUTOFMEMORY;
    }
    file_.reset(stream);
    return S_OK;
}

DUMBFILE* WideModuleFile::OpenDumbFile(const void* source)
{
    std::FILE* stream = static_cast<const WideModuleFile*>(source)->file_.get();
    // Every DUMBFILE made here shares one stream position, so the rewind undoes what an earlier
    // reader consumed.
    if (stream == nullptr || std::fseek(stream, 0, SEEK_SET) != 0) {
        return nullptr;
    }
    return dumbfile_open_stdfile(stream);
}
