// A stream's whole contents read into memory in chunks, within a bound, for
// the readers of COM's and Media Foundation's streams alike.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Reads from the current position to the end into `contents` through
// `readChunk(buffer, askedBytes, &readBytes)`, which gives a stream's own
// result: a failure ends the read with it; S_FALSE or no bytes read is the
// end. S_OK; `tooLong` once more than `mostBytes` are read; `empty` when the
// end comes before any byte. May throw std::bad_alloc.
template <typename ReadChunk>
HRESULT ReadBoundedContents(std::size_t mostBytes, HRESULT tooLong, HRESULT empty, ReadChunk readChunk,
                            std::vector<std::uint8_t>& contents)
{
    constexpr std::size_t kReadChunkBytes = 256u << 10;
    contents.clear();
    for (;;) {
        // One byte past the bound is asked for, so that a stream that hid
        // its size is caught being too long.
        const std::size_t askedBytes = std::min(mostBytes + 1 - contents.size(), kReadChunkBytes);
        const std::size_t filledBytes = contents.size();
        contents.resize(filledBytes + askedBytes);
        ULONG readBytes = 0;
        const HRESULT hr =
            readChunk(contents.data() + filledBytes, static_cast<ULONG>(askedBytes), &readBytes);
        if (FAILED(hr)) {
            return hr;
        }
        contents.resize(filledBytes + std::min<std::size_t>(readBytes, askedBytes));
        if (contents.size() > mostBytes) {
            return tooLong;
        }
        if (readBytes == 0 || hr == S_FALSE) {
            break;
        }
    }
    return contents.empty() ? empty : S_OK;
}
