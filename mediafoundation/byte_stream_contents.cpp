/*
 * Reads a stream in chunks into the caller's vector, looking at the cancel flag before each read.
 * A length the stream reports is judged before any byte is read; without one, the bound is
 * enforced as bytes arrive. Allocation failures come back as an HRESULT instead of an exception.
 * After a failed or cancelled read the vector may hold partial data, so it counts only on success.
 */
#include "byte_stream_contents.h"

#include <mferror.h>

#include <algorithm>
#include <new>

namespace {

constexpr std::size_t kReadChunkBytes = 256u << 10;

HRESULT ReadContents(IMFByteStream* stream, std::size_t mostBytes, const std::atomic<bool>& cancelled,
                     std::vector<std::uint8_t>& contents)
{
    QWORD lengthBytes = 0;
    const bool lengthKnown =
        SUCCEEDED(stream->GetLength(&lengthBytes)) && lengthBytes != static_cast<QWORD>(-1);
    if (lengthKnown && (lengthBytes == 0 || lengthBytes > mostBytes)) {
        return MF_E_UNSUPPORTED_BYTESTREAM_TYPE;
    }
    HRESULT hr = stream->SetCurrentPosition(0);
    if (FAILED(hr)) {
        return hr;
    }
    contents.clear();
    if (lengthKnown) {
        contents.reserve(static_cast<std::size_t>(lengthBytes));
    }
    for (;;) {
        if (cancelled.load()) {
            return MF_E_OPERATION_CANCELLED;
        }
        // One byte past the bound is asked for, so that a stream that hid its
        // length is caught being too long.
        const std::size_t room = mostBytes + 1 - contents.size();
        // Never zero, since the loop goes on only while the size is at most mostBytes. With
        // exactly mostBytes held, one byte is asked for: getting it means too long, getting none
        // means the end.
        const std::size_t askedBytes = std::min(room, kReadChunkBytes);
        const std::size_t filledBytes = contents.size();
        contents.resize(filledBytes + askedBytes);
        ULONG readBytes = 0;
        hr = stream->Read(contents.data() + filledBytes, static_cast<ULONG>(askedBytes), &readBytes);
        if (FAILED(hr)) {
            return hr;
        }
        // Cuts off the unfilled tail. A short read does not end the loop; only a read of zero
        // bytes does.
        contents.resize(filledBytes + std::min<std::size_t>(readBytes, askedBytes));
        if (contents.size() > mostBytes) {
            return MF_E_UNSUPPORTED_BYTESTREAM_TYPE;
        }
        if (readBytes == 0) {
            break;
        }
    }
    return contents.empty() ? MF_E_UNSUPPORTED_BYTESTREAM_TYPE : S_OK;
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
