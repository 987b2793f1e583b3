/*
 * Turns what reaches a test renderer's input pin into a record that a test can read from another
 * thread. The pin builds a SinkEvent and passes it to the filter's Record, which appends it under
 * the record lock and then signals an event. Readers get copies made under the same lock, and
 * WaitForSamples sleeps on the event between counts. Here the pin itself records only new
 * segments; samples go through the subclass's Receive.
 */
#include "sink_filter.h"

SinkEvent SinkEvent::Describe(IMediaSample* sample)
{
    SinkEvent event{Kind::Sample};
    event.lengthBytes = sample->GetActualDataLength();
    // A sample with a start but no stop time answers VFW_S_NO_STOP_TIME, a success code other than
    // S_OK, and still counts as having a time.
    event.hasTime = SUCCEEDED(sample->GetTime(&event.start, &event.stop));
    event.hasMediaTime = sample->GetMediaTime(&event.mediaStart, &event.mediaStop) == S_OK;
    event.discontinuity = sample->IsDiscontinuity() == S_OK;
    event.syncPoint = sample->IsSyncPoint() == S_OK;
    BYTE* data = nullptr;
    if (event.lengthBytes >= 2 && SUCCEEDED(sample->GetPointer(&data))) {
        // Low byte first and unsigned: bytes 0x34 0x12 give 0x1234, and 0xFF 0xFF give 65535, so
        // -1 is left to mean that no word was read.
        event.firstWord = data[0] | (data[1] << 8);
    }
    return event;
}

SinkFilter::SinkFilter(CriticalSection* lock, REFCLSID clsid)
    : ForwardingUnknown(nullptr, nullptr, lock, clsid)
{
}

HRESULT STDMETHODCALLTYPE SinkFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IAMFilterMiscFlags)) {
        return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
    }
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

void SinkFilter::Record(const SinkEvent& event)
{
    {
        ScopedLock lock(recordLock_);
        events_.push_back(event);
    }
    // Set after the event is stored, so a woken waiter finds it, and outside the lock, so the
    // waiter need not queue for it.
    recorded_.Set();
}

std::vector<SinkEvent> SinkFilter::Events()
{
    ScopedLock lock(recordLock_);
    return events_;
}

std::vector<SinkEvent> SinkFilter::Samples()
{
    ScopedLock lock(recordLock_);
    std::vector<SinkEvent> samples;
    for (const SinkEvent& event : events_) {
        if (event.kind == SinkEvent::Kind::Sample) {
            samples.push_back(event);
        }
    }
    return samples;
}

void SinkFilter::ClearRecord()
{
    ScopedLock lock(recordLock_);
    events_.clear();
}

// Counts all samples since the record was last cleared, not just new ones. The count is checked
// before the time, so a timeout of zero still gets one look.
bool SinkFilter::WaitForSamples(size_t count, DWORD timeoutMilliseconds)
{
    const DWORD started = GetTickCount();
    for (;;) {
        if (Samples().size() >= count) {
            return true;
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        const DWORD elapsed = GetTickCount() - started;
        if (elapsed >= timeoutMilliseconds) {
            return false;
        }
        // A wake-up is only a hint, since other events set it too and several may merge into one,
        // hence the recount. A sample recorded just before this wait leaves the event set, so it
        // isn't missed.
        recorded_.Wait(timeoutMilliseconds - elapsed);
    }
}

SinkInputPin::SinkInputPin(SinkFilter* sink, CriticalSection* lock)
    : ForwardingUnknown(nullptr, sink, lock, nullptr, L"In", PINDIR_INPUT), sink_(sink)
{
}

HRESULT STDMETHODCALLTYPE SinkInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IMemInputPin)) {
        return GetInterface(static_cast<IMemInputPin*>(this), ppv);
    }
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE SinkInputPin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    SinkEvent event{SinkEvent::Kind::NewSegment};
    event.segmentStart = tStart;
    event.segmentStop = tStop;
    event.segmentRate = dRate;
    sink_->Record(event);
    return CBasePin::NewSegment(tStart, tStop, dRate);
}

HRESULT STDMETHODCALLTYPE SinkInputPin::GetAllocator(IMemAllocator** ppAllocator)
{
    if (ppAllocator == nullptr) {
        return E_POINTER;
    }
    *ppAllocator = nullptr;
    return VFW_E_NO_ALLOCATOR;
}

HRESULT STDMETHODCALLTYPE SinkInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL /*bReadOnly*/)
{
    if (pAllocator == nullptr) {
        return E_POINTER;
    }
    // The pin holds its own reference until BreakConnect or the next notification, which keeps the
    // pointer from NotifiedAllocator valid that long.
    notified_ = ComPtr<IMemAllocator>(pAllocator);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE SinkInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps)
{
    return pProps == nullptr ? E_POINTER : E_NOTIMPL;
}

// The count covers only samples that got S_OK. If the second of three answers S_FALSE, the count
// is 1, the result is S_FALSE and the third isn't offered. With nSamples at zero the result is
// S_OK.
HRESULT STDMETHODCALLTYPE SinkInputPin::ReceiveMultiple(IMediaSample** pSamples, long nSamples,
                                                        long* nSamplesProcessed)
{
    if (pSamples == nullptr || nSamplesProcessed == nullptr) {
        return E_POINTER;
    }
    *nSamplesProcessed = 0;
    HRESULT hr = S_OK;
    while (*nSamplesProcessed < nSamples) {
        hr = Receive(pSamples[*nSamplesProcessed]);
        if (hr != S_OK) {
            break;
        }
        ++*nSamplesProcessed;
    }
    return hr;
}

HRESULT SinkInputPin::BreakConnect()
{
    notified_.Reset();
    return S_OK;
}
