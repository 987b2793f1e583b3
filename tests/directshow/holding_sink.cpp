/*
 * Plays the part of a renderer that blocks its source: Receive records a sample and then waits in
 * Hold until an event lets it go. The filter's state changes and the pin's flush calls set and
 * clear manual-reset events, and Hold turns the event that ended the wait into the answer for the
 * source. Receive takes no filter lock, so Stop and BeginFlush can reach the events while a sample
 * is held.
 */
#include "holding_sink.h"

#include <evcode.h>
#include <vfwmsgs.h>

#include <new>

namespace {

// {2C61E0A7-94B3-4F1D-8E52-B7D03A6C19E4}
const CLSID CLSID_HoldingSink = {
    0x2c61e0a7, 0x94b3, 0x4f1d, {0x8e, 0x52, 0xb7, 0xd0, 0x3a, 0x6c, 0x19, 0xe4}};

} // namespace

HoldingInputPin::HoldingInputPin(HoldingSink* sink, CriticalSection* lock)
    : SinkInputPin(sink, lock), sink_(sink)
{
}

HRESULT STDMETHODCALLTYPE HoldingInputPin::EndOfStream()
{
    sink_->Record(SinkEvent{SinkEvent::Kind::EndOfStream});
    sink_->endOfStream_.Set();
    // When the filter is not running, completion is left for Run to report.
    if (sink_->running_.IsSet()) {
        sink_->NotifyEvent(EC_COMPLETE, S_OK, 0);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE HoldingInputPin::BeginFlush()
{
    sink_->Record(SinkEvent{SinkEvent::Kind::BeginFlush});
    sink_->flushing_.Set();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE HoldingInputPin::EndFlush()
{
    sink_->Record(SinkEvent{SinkEvent::Kind::EndFlush});
    // A flush discards the end of stream too, so a later Run must not report it.
    sink_->endOfStream_.Clear();
    sink_->flushing_.Clear();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE HoldingInputPin::Receive(IMediaSample* pSample)
{
    if (pSample == nullptr) {
        return E_POINTER;
    }
    if (sink_->flushing_.IsSet()) {
        return sink_->flushRefusal_;
    }
    if (sink_->stopped_.IsSet()) {
        return VFW_E_WRONG_STATE;
    }
    sink_->Record(SinkEvent::Describe(pSample));
    return sink_->Hold();
}

HoldingSink* HoldingSink::Create(HRESULT flushRefusal)
{
    auto* sink = new (std::nothrow) HoldingSink(flushRefusal);
    if (sink != nullptr) {
        sink->NonDelegatingAddRef();
    }
    return sink;
}

HoldingSink::HoldingSink(HRESULT flushRefusal)
    : SinkFilter(&filterLock_, CLSID_HoldingSink), pin_(this, &filterLock_), flushRefusal_(flushRefusal)
{
    // A new filter refuses samples until Pause or Run.
    stopped_.Set();
}

HRESULT STDMETHODCALLTYPE HoldingSink::Stop()
{
    // Renderers stop before their sources: a held sample is let go first.
    stopped_.Set();
    running_.Clear();
    return CBaseFilter::Stop();
}

HRESULT STDMETHODCALLTYPE HoldingSink::Pause()
{
    running_.Clear();
    stopped_.Clear();
    return CBaseFilter::Pause();
}

HRESULT STDMETHODCALLTYPE HoldingSink::Run(REFERENCE_TIME tStart)
{
    stopped_.Clear();
    const HRESULT hr = CBaseFilter::Run(tStart);
    // Set after the base class has changed state, so a held sample is released into a running
    // filter.
    running_.Set();
    if (endOfStream_.IsSet()) {
        NotifyEvent(EC_COMPLETE, S_OK, 0);
    }
    return hr;
}

HRESULT HoldingSink::Hold()
{
    // The order decides ties, since the wait reports the lowest signalled index: running before
    // flushing before stopped. The events are manual-reset, so waiting does not clear them.
    const HANDLE releasers[] = {running_.Handle(), flushing_.Handle(), stopped_.Handle()};
    switch (WaitForMultipleObjects(3, releasers, FALSE, INFINITE)) {
    case WAIT_OBJECT_0:
        return S_OK;
    case WAIT_OBJECT_0 + 1:
        return flushRefusal_;
    default:
        return VFW_E_WRONG_STATE;
    }
}
