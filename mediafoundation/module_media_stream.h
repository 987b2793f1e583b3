// The media source's one audio stream. It is part of its source, as a pin is
// part of its filter: its references are the source's, and every request
// goes to the source, which holds the state and renders the samples. Its own
// event queue, made once, is all it owns.
#pragma once

#include "com_ptr.h"

#include <windows.h>
#include <mfidl.h>

class ModuleMediaSource;

class ModuleMediaStream : public IMFMediaStream {
public:
    explicit ModuleMediaStream(ModuleMediaSource& source) : source_(source) {}
    ModuleMediaStream(const ModuleMediaStream&) = delete;
    ModuleMediaStream& operator=(const ModuleMediaStream&) = delete;

    // Makes the event queue and keeps `descriptor`. Called once, before the
    // stream is handed out.
    HRESULT Initialize(IMFStreamDescriptor* descriptor);

    // IUnknown: the stream's own identity, the source's count.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IMFMediaEventGenerator: the stream's queue (MF_E_SHUTDOWN once shut down).
    HRESULT STDMETHODCALLTYPE GetEvent(DWORD flags, IMFMediaEvent** event) override;
    HRESULT STDMETHODCALLTYPE BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override;
    HRESULT STDMETHODCALLTYPE EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override;
    HRESULT STDMETHODCALLTYPE QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status,
                                         const PROPVARIANT* value) override;

    // IMFMediaStream
    HRESULT STDMETHODCALLTYPE GetMediaSource(IMFMediaSource** source) override;
    HRESULT STDMETHODCALLTYPE GetStreamDescriptor(IMFStreamDescriptor** descriptor) override;
    HRESULT STDMETHODCALLTYPE RequestSample(IUnknown* token) override;

    // For the source: the queue events go out on, and its shutdown.
    IMFMediaEventQueue* Events() const { return events_.Get(); }
    void ShutdownEvents();

private:
    ModuleMediaSource& source_;
    ComPtr<IMFMediaEventQueue> events_;
    ComPtr<IMFStreamDescriptor> descriptor_;
};
