/*
 * Reads a stream into memory under a size bound: it asks for the size first, goes back to the
 * start, then reads through the shared bounded reader, which is given the errors for too long and
 * for empty contents.
 */
#include "stream_contents.h"

#include "bounded_contents.h"

#include <new>

namespace {

HRESULT ReadContents(IStream* stream, std::size_t mostBytes, std::vector<std::uint8_t>& contents)
{
    // A stream need not tell its size; one that does is refused before any read.
    STATSTG status = {};
    // A failing Stat is no error here, since the bound holds during the read as well. A size equal
    // to the bound is accepted.
    if (SUCCEEDED(stream->Stat(&status, STATFLAG_NONAME)) && status.cbSize.QuadPart > mostBytes) {
        return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    }
    LARGE_INTEGER start = {};
    // The stream may arrive with its position anywhere.
    const HRESULT hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    return ReadBoundedContents(
        mostBytes, HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE), HRESULT_FROM_WIN32(ERROR_BAD_FORMAT),
        [stream](std::uint8_t* buffer, ULONG askedBytes, ULONG* readBytes) {
            return stream->Read(buffer, askedBytes, readBytes);
        },
        contents);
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
