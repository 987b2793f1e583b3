// The media source's one audio stream. It is part of its source, as a pin is
// part of its filter: its references are the source's, its requests go to
// the source through StreamHost, and the source drives it (the events it
// sends on the stream's queue, its shutdown). Its own event queue, its
// descriptor and whether it is shut down are all it keeps.
#pragma once

#include "com_ptr.h"
#include "queued_event_generator.h"
#include "stream_host.h"

#include <windows.h>
#include <mfidl.h>

#include <atomic>

class ModuleMediaStream : public QueuedEventGenerator<IMFMediaStream> {
public:
    explicit ModuleMediaStream(StreamHost& host) : host_(host) {}
    ModuleMediaStream(const ModuleMediaStream&) = delete;
    ModuleMediaStream& operator=(const ModuleMediaStream&) = delete;

    // Makes the event queue and keeps `descriptor`. Called once, before the
    // stream is handed out.
    HRESULT Initialize(IMFStreamDescriptor* descriptor);

    // IUnknown: the stream's own identity, the source's count.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IMFMediaStream (MF_E_SHUTDOWN once shut down)
    HRESULT STDMETHODCALLTYPE GetMediaSource(IMFMediaSource** source) override;
    HRESULT STDMETHODCALLTYPE GetStreamDescriptor(IMFStreamDescriptor** descriptor) override;
    HRESULT STDMETHODCALLTYPE RequestSample(IUnknown* token) override;

    // For the source: from now on every call gives MF_E_SHUTDOWN, and the
    // event queue is shut down.
    void Shutdown();

private:
    StreamHost& host_;
    ComPtr<IMFStreamDescriptor> descriptor_;
    std::atomic<bool> shutDown_{false};
};
