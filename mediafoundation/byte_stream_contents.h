// A byte stream's whole contents, read into memory from its start.
#pragma once

#include "module_size_bound.h"

#include <windows.h>
#include <mfobjects.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// Reads `stream` from position 0 to its end into `contents`. Between reads it
// looks at `cancelled` and gives up with MF_E_OPERATION_CANCELLED once it is
// set. MF_E_UNSUPPORTED_BYTESTREAM_TYPE for an empty stream or one longer
// than `mostBytes` (told by its length, or found while reading one that does
// not tell it); the stream's own failures as it gives them; E_OUTOFMEMORY.
HRESULT ReadByteStreamContents(IMFByteStream* stream, std::size_t mostBytes,
                               const std::atomic<bool>& cancelled, std::vector<std::uint8_t>& contents);
