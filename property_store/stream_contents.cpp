#include "stream_contents.h"

#include <algorithm>
#include <new>

namespace {

constexpr std::size_t kReadChunkBytes = 256u << 10;

HRESULT ReadContents(IStream* stream, std::size_t mostBytes, std::vector<std::uint8_t>& contents)
{
    // A stream need not tell its size; one that does is refused before any read.
    STATSTG status = {};
    if (SUCCEEDED(stream->Stat(&status, STATFLAG_NONAME)) && status.cbSize.QuadPart > mostBytes) {
        return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    }
    LARGE_INTEGER start = {};
    HRESULT hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    contents.clear();
    for (;;) {
        // One byte past the bound is asked for, so that a stream that hid
        // its size is caught being too long.
        const std::size_t askedBytes = std::min(mostBytes + 1 - contents.size(), kReadChunkBytes);
        const std::size_t filledBytes = contents.size();
        contents.resize(filledBytes + askedBytes);
        ULONG readBytes = 0;
        hr = stream->Read(contents.data() + filledBytes, static_cast<ULONG>(askedBytes), &readBytes);
        if (FAILED(hr)) {
            return hr;
        }
        contents.resize(filledBytes + std::min<std::size_t>(readBytes, askedBytes));
        if (contents.size() > mostBytes) {
            return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
        }
        // S_FALSE or no bytes: the end of the stream.
        if (readBytes == 0 || hr == S_FALSE) {
            break;
        }
    }
    return contents.empty() ? HRESULT_FROM_WIN32(ERROR_BAD_FORMAT) : S_OK;
}

} // namespace

HRESULT ReadStreamContents(IStream* stream, std::size_t mostBytes, std::vector<std::uint8_t>& contents)
{
    if (stream == nullptr) {
        return E_POINTER;
    }
    try {
        return ReadContents(stream, mostBytes, contents);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
