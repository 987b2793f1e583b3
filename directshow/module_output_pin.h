// ModuleOutputPin: the filter's one output pin. Its worker thread pushes PCM
// rendered from the loaded module, one block per media sample, and the pin
// answers IMediaSeeking in media time. It owns the playback state.
//
// Locks, in the order they are taken: the filter lock (the CSource state
// lock, the base classes' lock for this pin), then the playback lock
// (the playback state's own, which its operations take and RunUnderLock holds
// for the pin's seek and fill). The filter lock is never taken while the
// playback lock is held, and no lock of the pin's is held while a sample or
// end-of-stream goes downstream.
#pragma once

#include "busy_state.h"
#include "event.h"
#include "source_stream.h"
#include "stored_settings_playback.h"

#include <windows.h>
#include <strmif.h>

#include <atomic>

class CSource;

class ModuleOutputPin : public ForwardingUnknown<CSourceStream, IMediaSeeking> {
public:
    // Adds the pin to `filter` and reads the settings; a failure of the base
    // construction is reported in `result`.
    ModuleOutputPin(HRESULT* result, CSource* filter, LPCWSTR name);
    // Ends the renderer, unloads the module and writes the settings back.
    ~ModuleOutputPin() override;

    // IUnknown, for IPin and IMediaSeeking alike: the pin's own
    // (ForwardingUnknown), so every reference counts on the filter.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // What the filter asks of the playback state; each takes the playback lock.
    BOOL LoadModule(const char* ansiPath);
    HRESULT LoadModuleByWideName(LPCWSTR path);
    HRESULT GetTagText(const char* key, BSTR* text);
    HRESULT GetSongMessage(BSTR* text);

    // IMediaSeeking, in media time only. Positions are module times times 152.
    HRESULT STDMETHODCALLTYPE GetCapabilities(DWORD* pCapabilities) override;
    HRESULT STDMETHODCALLTYPE CheckCapabilities(DWORD* pCapabilities) override;
    HRESULT STDMETHODCALLTYPE IsFormatSupported(const GUID* pFormat) override;
    HRESULT STDMETHODCALLTYPE QueryPreferredFormat(GUID* pFormat) override;
    HRESULT STDMETHODCALLTYPE GetTimeFormat(GUID* pFormat) override;
    HRESULT STDMETHODCALLTYPE IsUsingTimeFormat(const GUID* pFormat) override;
    HRESULT STDMETHODCALLTYPE SetTimeFormat(const GUID* pFormat) override;
    HRESULT STDMETHODCALLTYPE GetDuration(LONGLONG* pDuration) override;
    HRESULT STDMETHODCALLTYPE GetStopPosition(LONGLONG* pStop) override;
    HRESULT STDMETHODCALLTYPE GetCurrentPosition(LONGLONG* pCurrent) override;
    HRESULT STDMETHODCALLTYPE ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                                const GUID* pSourceFormat) override;
    HRESULT STDMETHODCALLTYPE SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                                           DWORD dwStopFlags) override;
    HRESULT STDMETHODCALLTYPE GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
    HRESULT STDMETHODCALLTYPE GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
    HRESULT STDMETHODCALLTYPE SetRate(double dRate) override;
    HRESULT STDMETHODCALLTYPE GetRate(double* pdRate) override;
    HRESULT STDMETHODCALLTYPE GetPreroll(LONGLONG* pllPreroll) override;

    // Delivery across seeks, on the worker thread: a sample or an end of
    // stream that a seek has overtaken is dropped, not sent downstream.
    HRESULT Deliver(IMediaSample* sample) override;
    HRESULT DeliverEndOfStream() override;

protected:
    using CSourceStream::GetMediaType;
    // The one type offered: PCM in the format the settings give.
    HRESULT GetMediaType(CMediaType* type) override;
    // Buffers of as many frames as block_frames::FramesPerBlock gives for
    // what downstream asks (at least a frame when it asks for anything), and
    // two buffers unless asked otherwise.
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    // One block from the module: S_OK, or S_FALSE at its end.
    HRESULT FillBuffer(IMediaSample* sample) override;

    // A delivery refused because a seek's flush came after the sample was
    // filled does not end the stream: the worker goes on from the new position.
    bool ShouldContinueAfterDeliveryFailure(HRESULT deliveryResult) override;
    // The base loop, kept waiting at the end of the module instead of ending:
    // a seek then starts it again from the new position, a command ends it.
    HRESULT DoBufferProcessingLoop() override;

private:
    // Flushes downstream, announces the new segment and restarts the
    // renderer at *positionReference, all under the playback lock, which it takes.
    void SeekTo(LONGLONG* positionReference, bool returnTime);
    // True when a seek has begun since the last FillBuffer. Worker thread only.
    bool SeekFollowedLastFill() const { return seeksStarted_.load() != seeksAtFill_; }
    // Marks a delivery as under way, unless a seek has overtaken what it
    // carries (`overtakable`): then false, and nothing is to be sent.
    bool BeginDelivery(bool overtakable);
    void EndDelivery() { delivery_.Leave(); }
    // At the end of the module: true once a seek has come, false when a
    // command waits (or waiting fails). Worker thread only.
    bool WaitForSeekOrCommand();

    // Fills `sample` from the next block. Runs under the playback lock.
    HRESULT FillLocked(IMediaSample* sample);
    // SeekTo's work. Runs under the playback lock.
    void SeekLocked(LONGLONG* positionReference, bool returnTime);

    StoredSettingsPlayback playback_;

    // Counted by each seek under the playback lock, before its flush begins.
    std::atomic<LONG> seeksStarted_{0};
    // Busy while the worker sends something downstream.
    BusyState delivery_;
    // Set by each seek once the renderer stands at the new position.
    Event seekDone_{Event::Reset::Automatic};
    // Written by FillBuffer under the playback lock; read by the worker.
    LONG seeksAtFill_ = 0;
    bool lastFillEndedStream_ = false;
};
