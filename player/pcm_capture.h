// The PCM of a WAV-writing run on its way into the WAV file. The back-end
// appends it on whatever thread delivers it (DirectShow's streaming thread,
// or the player's own for Media Foundation's source reader); the run loop
// reads how much came, for the progress line, and whether a write failed.
#pragma once

#include "wav_file_writer.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

class PcmCapture {
public:
    explicit PcmCapture(WavFileWriter& writer) : writer_(writer) {}
    PcmCapture(const PcmCapture&) = delete;
    PcmCapture& operator=(const PcmCapture&) = delete;

    // Appends `dataBytes` bytes; nothing more is written after a failure.
    void Append(const BYTE* data, std::uint32_t dataBytes);

    std::uint64_t CapturedBytes() const { return capturedBytes_.load(); }
    // S_OK, or the first failure to write.
    HRESULT WriteResult() const { return writeResult_.load(); }

private:
    WavFileWriter& writer_;
    std::atomic<std::uint64_t> capturedBytes_{0};
    std::atomic<HRESULT> writeResult_{S_OK};
};
