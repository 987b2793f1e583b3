/*
 * Presents the source's audio stream as a COM object with its own identity and event queue but no
 * lifetime or state of its own. Reference counting, the shutdown check and sample requests go to
 * source_, while event calls go to events_. Initialize must succeed before a client sees the
 * stream, because the event methods use the queue unchecked.
 */
#include "module_media_stream.h"

#include "module_media_source.h"

#include <mfapi.h>

HRESULT ModuleMediaStream::Initialize(IMFStreamDescriptor* descriptor)
{
    descriptor_ = ComPtr<IMFStreamDescriptor>(descriptor);
    // On failure events_ stays null, which the source's Shutdown tests for through Events().
    return MFCreateEventQueue(events_.Receive());
}

HRESULT STDMETHODCALLTYPE ModuleMediaStream::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    // IUnknown is answered with the stream itself, not passed to the source, so the two compare as
    // different COM objects.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMFMediaEventGenerator) ||
        IsEqualIID(riid, IID_IMFMediaStream)) {
        *ppv = static_cast<IMFMediaStream*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ModuleMediaStream::AddRef()
{
    // A client that holds just the stream thereby keeps the whole source alive.
    return source_.GetOwner()->AddRef();
}

ULONG STDMETHODCALLTYPE ModuleMediaStream::Release()
{
    // May destroy the source and this stream with it, so no member may be touched afterwards.
    return source_.GetOwner()->Release();
}

HRESULT STDMETHODCALLTYPE ModuleMediaStream::GetEvent(DWORD flags, IMFMediaEvent** event)
{
    return events_->GetEvent(flags, event);
}

HRESULT STDMETHODCALLTYPE ModuleMediaStream::BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state)
{
    return events_->BeginGetEvent(callback, state);
}

HRESULT STDMETHODCALLTYPE ModuleMediaStream::EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event)
{
    return events_->EndGetEvent(result, event);
}

HRESULT STDMETHODCALLTYPE ModuleMediaStream::QueueEvent(MediaEventType type, REFGUID extendedType,
                                                        HRESULT status, const PROPVARIANT* value)
{
    return events_->QueueEventParamVar(type, extendedType, status, value);
}

HRESULT STDMETHODCALLTYPE ModuleMediaStream::GetMediaSource(IMFMediaSource** source)
{
    if (source == nullptr) {
        return E_POINTER;
    }
    *source = nullptr;
    const HRESULT hr = source_.CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    *source = &source_;
    (*source)->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModuleMediaStream::GetStreamDescriptor(IMFStreamDescriptor** descriptor)
{
    if (descriptor == nullptr) {
        return E_POINTER;
    }
    *descriptor = nullptr;
    const HRESULT hr = source_.CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    // This is the descriptor the presentation lists too, not a clone.
    descriptor_.CopyTo(descriptor);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModuleMediaStream::RequestSample(IUnknown* token)
{
    return source_.RequestSample(token);
}

// Needs an existing queue; the source checks Events() before calling.
void ModuleMediaStream::ShutdownEvents()
{
    // Ignored on purpose: a queue that will not shut down has nobody to tell.
    events_->Shutdown();
}
