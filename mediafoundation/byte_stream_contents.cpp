/*
 * Reads a whole byte stream into a vector within a size limit, checking the length first where the
 * stream tells it and leaving the limit to the bounded read otherwise. Running out of memory
 * becomes a result instead of an exception.
 */
#include "byte_stream_contents.h"

#include "bounded_contents.h"

#include <mferror.h>

#include <new>

namespace {

HRESULT ReadContents(IMFByteStream* stream, std::size_t mostBytes, const std::atomic<bool>& cancelled,
                     std::vector<std::uint8_t>& contents)
{
    QWORD lengthBytes = 0;
    const bool lengthKnown =
        SUCCEEDED(stream->GetLength(&lengthBytes)) && lengthBytes != static_cast<QWORD>(-1);
    // A known length settles empty and oversized streams before anything is read. It also keeps
    // the reserve below within mostBytes.
    if (lengthKnown && (lengthBytes == 0 || lengthBytes > mostBytes)) {
        return MF_E_UNSUPPORTED_BYTESTREAM_TYPE;
    }
    const HRESULT hr = stream->SetCurrentPosition(0);
    if (FAILED(hr)) {
        return hr;
    }
    contents.clear();
    if (lengthKnown) {
        contents.reserve(static_cast<std::size_t>(lengthBytes));
    }
    return ReadBoundedContents(
        mostBytes, MF_E_UNSUPPORTED_BYTESTREAM_TYPE, MF_E_UNSUPPORTED_BYTESTREAM_TYPE,
        [stream, &cancelled](std::uint8_t* buffer, ULONG askedBytes, ULONG* readBytes) {
            // Looked at before each read, so a read already under way finishes first; cancelling
            // takes effect at the next one.
            if (cancelled.load()) {
                return MF_E_OPERATION_CANCELLED;
            }
            const HRESULT readResult = stream->Read(buffer, askedBytes, readBytes);
            // A byte stream's end is a read of no bytes, whatever success it gives.
            return FAILED(readResult) ? readResult : S_OK;
        },
        contents);
}

} // namespace

HRESULT ReadByteStreamContents(IMFByteStream* stream, std::size_t mostBytes,
                               const std::atomic<bool>& cancelled, std::vector<std::uint8_t>& contents)
{
    if (stream == nullptr) {
        return E_POINTER;
    }
    try {
        return ReadContents(stream, mostBytes, cancelled, contents);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
