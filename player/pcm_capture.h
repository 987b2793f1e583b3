// The Sample Grabber's callback in the WAV mode: every buffer that reaches the
// grabber is appended to the WAV file, on the streaming thread.
#pragma once

#include "wav_file_writer.h"

#include <windows.h>
#include <dshow.h>
#include <qedit.h>

#include <atomic>
#include <cstdint>

class PcmCapture : public ISampleGrabberCB {
public:
    explicit PcmCapture(WavFileWriter& writer) : writer_(writer) {}
    PcmCapture(const PcmCapture&) = delete;
    PcmCapture& operator=(const PcmCapture&) = delete;

    // IUnknown. The object lives on the player's stack and outlives the graph
    // that references it, so the count is not kept.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // ISampleGrabberCB
    HRESULT STDMETHODCALLTYPE SampleCB(double sampleTimeSeconds, IMediaSample* sample) override;
    HRESULT STDMETHODCALLTYPE BufferCB(double sampleTimeSeconds, BYTE* buffer, LONG bufferBytes) override;

    std::uint64_t CapturedBytes() const { return capturedBytes_.load(); }
    // S_OK, or the first failure to write; nothing is written after one.
    HRESULT WriteResult() const { return writeResult_.load(); }

private:
    WavFileWriter& writer_;
    std::atomic<std::uint64_t> capturedBytes_{0};
    std::atomic<HRESULT> writeResult_{S_OK};
};
