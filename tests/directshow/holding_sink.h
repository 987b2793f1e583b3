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

#include "critical_section.h"
#include "event.h"
#include "sink_filter.h"

#include <strmif.h>

class HoldingSink;

class HoldingInputPin : public SinkInputPin {
public:
    HoldingInputPin(HoldingSink* sink, CriticalSection* lock);

    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;

    HRESULT STDMETHODCALLTYPE Receive(IMediaSample* pSample) override;
    HRESULT STDMETHODCALLTYPE ReceiveCanBlock() override { return S_OK; }

    HRESULT CheckMediaType(const CMediaType* /*type*/) override { return S_OK; }

private:
    HoldingSink* sink_;
};

class HoldingSink : public SinkFilter {
public:
    // A new filter with one reference.
    static HoldingSink* Create(HRESULT flushRefusal = S_FALSE);

    CBasePin* GetPin(int n) override { return n == 0 ? &pin_ : nullptr; }

    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME tStart) override;

    IPin* InputPin() { return &pin_; }
    bool WaitForEndOfStream(DWORD timeoutMilliseconds) { return endOfStream_.Wait(timeoutMilliseconds); }

private:
    friend class HoldingInputPin;
    explicit HoldingSink(HRESULT flushRefusal);
    // Waits while paused; the answer for the sample being held.
    HRESULT Hold();

    CriticalSection filterLock_;
    HoldingInputPin pin_;
    const HRESULT flushRefusal_;
    Event running_{Event::Reset::Manual};
    Event flushing_{Event::Reset::Manual};
    Event stopped_{Event::Reset::Manual};
    Event endOfStream_{Event::Reset::Manual};
};
