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
    : CBasePin(nullptr, sink, lock, nullptr, L"In", PINDIR_INPUT), sink_(sink)
{
}

HRESULT STDMETHODCALLTYPE HoldingInputPin::QueryInterface(REFIID riid, void** ppv)
{
    return CBasePin::QueryInterface(riid, ppv);
}

ULONG STDMETHODCALLTYPE HoldingInputPin::AddRef()
{
    return CBasePin::AddRef();
}

ULONG STDMETHODCALLTYPE HoldingInputPin::Release()
{
    return CBasePin::Release();
}

HRESULT STDMETHODCALLTYPE HoldingInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IMemInputPin)) {
        return GetInterface(static_cast<IMemInputPin*>(this), ppv);
    }
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT HoldingInputPin::CheckMediaType(const CMediaType* /*type*/)
{
    return S_OK;
}

HRESULT HoldingInputPin::BreakConnect()
{
    allocator_.Reset();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE HoldingInputPin::EndOfStream()
{
    sink_->Record(SinkEvent{SinkEvent::Kind::EndOfStream});
    sink_->endOfStream_.Set();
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
    // The flush discards the old stream, so its end must not complete a later Run.
    sink_->endOfStream_.Clear();
    sink_->flushing_.Clear();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE HoldingInputPin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop,
                                                      double dRate)
{
    SinkEvent event{SinkEvent::Kind::NewSegment};
    event.segmentStart = tStart;
    event.segmentStop = tStop;
    event.segmentRate = dRate;
    sink_->Record(event);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE HoldingInputPin::GetAllocator(IMemAllocator** ppAllocator)
{
    if (ppAllocator == nullptr) {
        return E_POINTER;
    }
    *ppAllocator = nullptr;
    return VFW_E_NO_ALLOCATOR;
}

HRESULT STDMETHODCALLTYPE HoldingInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL /*bReadOnly*/)
{
    if (pAllocator == nullptr) {
        return E_POINTER;
    }
    allocator_ = ComPtr<IMemAllocator>(pAllocator);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE HoldingInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* /*pProps*/)
{
    return E_NOTIMPL;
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
    SinkEvent event{SinkEvent::Kind::Sample};
    event.lengthBytes = pSample->GetActualDataLength();
    event.hasTime = SUCCEEDED(pSample->GetTime(&event.start, &event.stop));
    event.hasMediaTime = pSample->GetMediaTime(&event.mediaStart, &event.mediaStop) == S_OK;
    event.discontinuity = pSample->IsDiscontinuity() == S_OK;
    event.syncPoint = pSample->IsSyncPoint() == S_OK;
    sink_->Record(event);
    return sink_->Hold();
}

HRESULT STDMETHODCALLTYPE HoldingInputPin::ReceiveMultiple(IMediaSample** pSamples, long nSamples,
                                                           long* nSamplesProcessed)
{
    if (pSamples == nullptr || nSamplesProcessed == nullptr) {
        return E_POINTER;
    }
    HRESULT hr = S_OK;
    for (*nSamplesProcessed = 0; *nSamplesProcessed < nSamples && hr == S_OK; ++*nSamplesProcessed) {
        hr = Receive(pSamples[*nSamplesProcessed]);
    }
    return hr;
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
    : CBaseFilter(nullptr, nullptr, &filterLock_, CLSID_HoldingSink), pin_(this, &filterLock_),
      flushRefusal_(flushRefusal)
{
    stopped_.Set();
}

HRESULT STDMETHODCALLTYPE HoldingSink::QueryInterface(REFIID riid, void** ppv)
{
    return CBaseFilter::QueryInterface(riid, ppv);
}

ULONG STDMETHODCALLTYPE HoldingSink::AddRef()
{
    return CBaseFilter::AddRef();
}

ULONG STDMETHODCALLTYPE HoldingSink::Release()
{
    return CBaseFilter::Release();
}

HRESULT STDMETHODCALLTYPE HoldingSink::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IAMFilterMiscFlags)) {
        return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
    }
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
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
    // Set after the base class has changed state, so a released sample finds the filter running.
    running_.Set();
    if (endOfStream_.IsSet()) {
        NotifyEvent(EC_COMPLETE, S_OK, 0);
    }
    return hr;
}

HRESULT HoldingSink::Hold()
{
    const HANDLE releasers[] = {running_.Handle(), flushing_.Handle(), stopped_.Handle()};
    // If several events are set the lowest index wins: running before flushing, flushing before
    // stopped.
    switch (WaitForMultipleObjects(3, releasers, FALSE, INFINITE)) {
    case WAIT_OBJECT_0:
        return S_OK;
    case WAIT_OBJECT_0 + 1:
        return flushRefusal_;
    default:
        return VFW_E_WRONG_STATE;
    }
}

void HoldingSink::Record(const SinkEvent& event)
{
    ScopedLock lock(recordLock_);
    events_.push_back(event);
}

std::vector<SinkEvent> HoldingSink::Events()
{
    ScopedLock lock(recordLock_);
    return events_;
}

bool HoldingSink::WaitForSamples(size_t count, DWORD timeoutMilliseconds)
{
    const DWORD started = GetTickCount();
    for (;;) {
        size_t samples = 0;
        for (const SinkEvent& event : Events()) {
            samples += event.kind == SinkEvent::Kind::Sample ? 1 : 0;
        }
        if (samples >= count) {
            return true;
        }
        if (GetTickCount() - started >= timeoutMilliseconds) {
            return false;
        }
        Sleep(5);
    }
}
