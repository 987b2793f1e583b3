#include "recording_sink.h"

#include <evcode.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include <new>

// {8E3A1C55-2F7B-4D90-A6C4-71B2E5D9F034}
static const CLSID CLSID_RecordingSink = {
    0x8e3a1c55, 0x2f7b, 0x4d90, {0xa6, 0xc4, 0x71, 0xb2, 0xe5, 0xd9, 0xf0, 0x34}};

RecordingInputPin::RecordingInputPin(RecordingSink* sink, CriticalSection* lock)
    : CBasePin(nullptr, sink, lock, nullptr, L"In", PINDIR_INPUT), sink_(sink)
{
}

HRESULT STDMETHODCALLTYPE RecordingInputPin::QueryInterface(REFIID riid, void** ppv)
{
    return GetOwner()->QueryInterface(riid, ppv);
}

ULONG STDMETHODCALLTYPE RecordingInputPin::AddRef()
{
    return GetOwner()->AddRef();
}

ULONG STDMETHODCALLTYPE RecordingInputPin::Release()
{
    return GetOwner()->Release();
}

HRESULT STDMETHODCALLTYPE RecordingInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IMemInputPin)) {
        return GetInterface(static_cast<IMemInputPin*>(this), ppv);
    }
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT RecordingInputPin::CheckMediaType(const CMediaType* type)
{
    const GUID& accepted = sink_->Settings().acceptedMajorType;
    if (IsEqualGUID(accepted, GUID_NULL) || IsEqualGUID(accepted, *type->Type())) {
        return S_OK;
    }
    return S_FALSE;
}

HRESULT RecordingInputPin::BreakConnect()
{
    notified_.Reset();
    own_.Reset();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingInputPin::EndOfStream()
{
    SinkEvent event{SinkEvent::Kind::EndOfStream};
    sink_->Record(event);
    sink_->OnEndOfStream();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingInputPin::BeginFlush()
{
    flushing_ = true;
    sink_->Record(SinkEvent{SinkEvent::Kind::BeginFlush});
    return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingInputPin::EndFlush()
{
    sink_->Record(SinkEvent{SinkEvent::Kind::EndFlush});
    flushing_ = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingInputPin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop,
                                                        double dRate)
{
    SinkEvent event{SinkEvent::Kind::NewSegment};
    event.segmentStart = tStart;
    event.segmentStop = tStop;
    event.segmentRate = dRate;
    sink_->Record(event);
    return CBasePin::NewSegment(tStart, tStop, dRate);
}

HRESULT STDMETHODCALLTYPE RecordingInputPin::GetAllocator(IMemAllocator** ppAllocator)
{
    if (ppAllocator == nullptr) {
        return E_POINTER;
    }
    *ppAllocator = nullptr;
    if (!sink_->Settings().offersAllocator) {
        return VFW_E_NO_ALLOCATOR;
    }
    if (!own_) {
        const HRESULT hr = CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_IMemAllocator, own_.ReceiveVoid());
        if (FAILED(hr)) {
            return hr;
        }
    }
    own_.CopyTo(ppAllocator);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL /*bReadOnly*/)
{
    if (pAllocator == nullptr) {
        return E_POINTER;
    }
    notified_ = ComPtr<IMemAllocator>(pAllocator);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps)
{
    if (pProps == nullptr) {
        return E_POINTER;
    }
    if (!sink_->Settings().statesRequirements) {
        return E_NOTIMPL;
    }
    *pProps = sink_->Settings().requirements;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingInputPin::Receive(IMediaSample* pSample)
{
    if (pSample == nullptr) {
        return E_POINTER;
    }
    if (flushing_) {
        return S_FALSE;
    }
    if (IsStopped()) {
        return VFW_E_WRONG_STATE;
    }
    const int index = samplesReceived_++;
    if (index == sink_->Settings().refuseSample) {
        return sink_->Settings().refusal;
    }
    SinkEvent event{SinkEvent::Kind::Sample};
    event.lengthBytes = pSample->GetActualDataLength();
    event.hasTime = SUCCEEDED(pSample->GetTime(&event.start, &event.stop));
    event.hasMediaTime = pSample->GetMediaTime(&event.mediaStart, &event.mediaStop) == S_OK;
    event.discontinuity = pSample->IsDiscontinuity() == S_OK;
    event.syncPoint = pSample->IsSyncPoint() == S_OK;
    BYTE* data = nullptr;
    if (event.lengthBytes >= 2 && SUCCEEDED(pSample->GetPointer(&data))) {
        event.firstWord = data[0] | (data[1] << 8);
    }
    sink_->Record(event);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingInputPin::ReceiveMultiple(IMediaSample** pSamples, long nSamples,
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

HRESULT STDMETHODCALLTYPE RecordingInputPin::ReceiveCanBlock()
{
    return S_FALSE;
}

RecordingSink* RecordingSink::Create(const SinkSettings& settings)
{
    auto* sink = new (std::nothrow) RecordingSink(settings);
    if (sink != nullptr) {
        sink->NonDelegatingAddRef();
    }
    return sink;
}

RecordingSink::RecordingSink(const SinkSettings& settings)
    : CBaseFilter(nullptr, nullptr, &filterLock_, CLSID_RecordingSink), settings_(settings),
      pin_(this, &filterLock_)
{
}

RecordingSink::~RecordingSink() = default;

HRESULT STDMETHODCALLTYPE RecordingSink::QueryInterface(REFIID riid, void** ppv)
{
    return GetOwner()->QueryInterface(riid, ppv);
}

ULONG STDMETHODCALLTYPE RecordingSink::AddRef()
{
    return GetOwner()->AddRef();
}

ULONG STDMETHODCALLTYPE RecordingSink::Release()
{
    return GetOwner()->Release();
}

HRESULT STDMETHODCALLTYPE RecordingSink::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IAMFilterMiscFlags)) {
        return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
    }
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* RecordingSink::GetPin(int n)
{
    return n == 0 ? &pin_ : nullptr;
}

HRESULT STDMETHODCALLTYPE RecordingSink::Stop()
{
    ScopedLock lock(filterLock_);
    completionPending_ = false;
    return CBaseFilter::Stop();
}

HRESULT STDMETHODCALLTYPE RecordingSink::Run(REFERENCE_TIME tStart)
{
    bool complete = false;
    HRESULT hr = S_OK;
    {
        ScopedLock lock(filterLock_);
        hr = CBaseFilter::Run(tStart);
        complete = SUCCEEDED(hr) && completionPending_;
        if (complete) {
            completionPending_ = false;
        }
    }
    if (complete) {
        NotifyEvent(EC_COMPLETE, S_OK, 0);
    }
    return hr;
}

ULONG STDMETHODCALLTYPE RecordingSink::GetMiscFlags()
{
    return AM_FILTER_MISC_FLAGS_IS_RENDERER;
}

void RecordingSink::OnEndOfStream()
{
    endOfStream_.Set();
    bool running = false;
    {
        ScopedLock lock(filterLock_);
        running = m_State == State_Running;
        completionPending_ = !running;
    }
    // Outside the filter lock: the graph may hold its own lock while it
    // changes our state.
    if (running) {
        NotifyEvent(EC_COMPLETE, S_OK, 0);
    }
}

void RecordingSink::Record(const SinkEvent& event)
{
    {
        ScopedLock lock(recordLock_);
        events_.push_back(event);
    }
    recorded_.Set();
}

std::vector<SinkEvent> RecordingSink::Events()
{
    ScopedLock lock(recordLock_);
    return events_;
}

std::vector<SinkEvent> RecordingSink::Samples()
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

void RecordingSink::ClearEvents()
{
    ScopedLock lock(recordLock_);
    events_.clear();
    endOfStream_.Clear();
}

bool RecordingSink::WaitForEndOfStream(DWORD timeoutMilliseconds)
{
    return endOfStream_.Wait(timeoutMilliseconds);
}

bool RecordingSink::WaitForSamples(size_t count, DWORD timeoutMilliseconds)
{
    const DWORD started = GetTickCount();
    for (;;) {
        if (Samples().size() >= count) {
            return true;
        }
        const DWORD elapsed = GetTickCount() - started;
        if (elapsed >= timeoutMilliseconds) {
            return false;
        }
        recorded_.Wait(timeoutMilliseconds - elapsed);
    }
}
