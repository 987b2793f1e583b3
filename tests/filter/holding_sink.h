// A test renderer that, like a real one while paused, holds each sample it
// receives inside Receive until the filter runs, is flushed or stops. A
// sample released by a flush is answered with the refusal given at creation
// (S_FALSE unless told otherwise), one released by Stop with
// VFW_E_WRONG_STATE. It records what crosses its pin in order, as the
// recording sink does (SinkEvent).
//
// Locking: the filter lock guards state and connection and is never held
// while Receive waits; the record has a lock of its own.
#pragma once

#include <recording_sink.h>

#include <base_filter.h>
#include <base_pin.h>
#include <com_ptr.h>

#include <critical_section.h>
#include <event.h>

#include <strmif.h>

#include <vector>

class HoldingSink;

class HoldingInputPin : public CBasePin, public IMemInputPin {
public:
    HoldingInputPin(HoldingSink* sink, CriticalSection* lock);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

    HRESULT STDMETHODCALLTYPE GetAllocator(IMemAllocator** ppAllocator) override;
    HRESULT STDMETHODCALLTYPE NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
    HRESULT STDMETHODCALLTYPE GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample* pSample) override;
    HRESULT STDMETHODCALLTYPE ReceiveMultiple(IMediaSample** pSamples, long nSamples,
                                              long* nSamplesProcessed) override;
    HRESULT STDMETHODCALLTYPE ReceiveCanBlock() override { return S_OK; }

    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT BreakConnect() override;

private:
    HoldingSink* sink_;
    ComPtr<IMemAllocator> allocator_;
};

class HoldingSink : public CBaseFilter, public IAMFilterMiscFlags {
public:
    // A new filter with one reference.
    static HoldingSink* Create(HRESULT flushRefusal = S_FALSE);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &pin_ : nullptr; }

    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME tStart) override;

    // A renderer, so that a graph waits for its EC_COMPLETE.
    ULONG STDMETHODCALLTYPE GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

    IPin* InputPin() { return &pin_; }
    std::vector<SinkEvent> Events();
    // True once `count` samples in all have arrived (the last may be held)
    // within the time given.
    bool WaitForSamples(size_t count, DWORD timeoutMilliseconds);
    bool WaitForEndOfStream(DWORD timeoutMilliseconds) { return endOfStream_.Wait(timeoutMilliseconds); }

private:
    friend class HoldingInputPin;
    explicit HoldingSink(HRESULT flushRefusal);
    void Record(const SinkEvent& event);
    // Waits while paused; the answer for the sample being held.
    HRESULT Hold();

    CriticalSection filterLock_;
    HoldingInputPin pin_;
    const HRESULT flushRefusal_;
    Event running_{Event::Reset::Manual};
    Event flushing_{Event::Reset::Manual};
    Event stopped_{Event::Reset::Manual};
    Event endOfStream_{Event::Reset::Manual};
    CriticalSection recordLock_;
    std::vector<SinkEvent> events_;
};
