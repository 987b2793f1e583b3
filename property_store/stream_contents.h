// An IStream's whole contents, read into memory from its start.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads `stream` from its start to its end into `contents`. S_OK;
// HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE) for a stream longer than
// `mostBytes` (told by its size, or found while reading one that does not
// tell it); HRESULT_FROM_WIN32(ERROR_BAD_FORMAT) for an empty one; the
// stream's own failures as it gives them; E_POINTER; E_OUTOFMEMORY.
HRESULT ReadStreamContents(IStream* stream, std::size_t mostBytes, std::vector<std::uint8_t>& contents);
