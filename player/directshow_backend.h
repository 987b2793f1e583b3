// The player's DirectShow back-end: the graph of player_graph.h, run to the
// default audio device or, for a WAV file, into the capture as fast as the
// source renders.
#pragma once

#include "player_backend.h"
#include "player_graph.h"

#include <windows.h>
#include <dshow.h>
#include <qedit.h>

// The Sample Grabber's callback: every buffer that reaches the grabber goes
// to the capture, on the streaming thread.
class SampleGrabberCapture : public ISampleGrabberCB {
public:
    SampleGrabberCapture() = default;
    SampleGrabberCapture(const SampleGrabberCapture&) = delete;
    SampleGrabberCapture& operator=(const SampleGrabberCapture&) = delete;

    // IUnknown. The object lives inside the back-end and outlives the graph
    // that references it, so the count is not kept.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // ISampleGrabberCB
    HRESULT STDMETHODCALLTYPE SampleCB(double sampleTimeSeconds, IMediaSample* sample) override;
    HRESULT STDMETHODCALLTYPE BufferCB(double sampleTimeSeconds, BYTE* buffer, LONG bufferBytes) override;

    // Where the buffers go from now on; set before the graph runs.
    void SetCapture(PcmCapture* capture) { capture_ = capture; }

private:
    PcmCapture* capture_ = nullptr;
};

class DirectShowBackend : public PlayerBackend {
public:
    DirectShowBackend() = default;
    ~DirectShowBackend() override;
    DirectShowBackend(const DirectShowBackend&) = delete;
    DirectShowBackend& operator=(const DirectShowBackend&) = delete;

    std::wstring Through() const override { return std::wstring(); }
    bool Open(const std::wstring& loadPath, const std::wstring& shownName, PlayerOutput output,
              PcmCapture* capture, PlayerFailure* failure) override;
    ModuleDescription Describe() const override;
    bool Start(PlayerFailure* failure) override;
    PlaybackStatus Poll(DWORD waitMilliseconds) override;
    void Stop() override;

private:
    // Declared before the graph, which references it: destroyed after it.
    SampleGrabberCapture grabberCapture_;
    PlayerGraph graph_;
    bool running_ = false;
};
