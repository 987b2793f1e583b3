// Writes PCM to a RIFF WAVE file: the header first with placeholder sizes,
// the data as it arrives, and the real sizes when the file is finished. A file
// left unfinished keeps its placeholder sizes, which readers take as
// "unknown".
#pragma once

#include "kernel_handle.h"

#include <windows.h>
#include <mmreg.h>

#include <cstdint>
#include <string>

class WavFileWriter {
public:
    WavFileWriter() = default;
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Creates (or replaces) the file and writes the header for `format`, which
    // must be PCM. The failure of the Win32 call as an HRESULT.
    HRESULT Create(const std::wstring& path, const WAVEFORMATEX& format);

    // Appends PCM bytes. HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE) once the data
    // would not fit the 32-bit sizes of a RIFF file; nothing is written then.
    HRESULT Append(const void* data, std::uint32_t dataBytes);

    // Writes the final sizes and closes the file.
    HRESULT Finish();

    std::uint64_t DataBytes() const { return dataBytes_; }

private:
    KernelHandle file_;
    std::uint64_t dataBytes_ = 0;
};
