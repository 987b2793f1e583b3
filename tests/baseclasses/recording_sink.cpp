/*
 * Turns the calls that arrive at the input pin into entries of the sink's record, or into refusals
 * chosen by the settings. End-of-stream travels from the pin to the filter, which either announces
 * completion at once or remembers it in completionPending_ for the next Run; Stop forgets it. That
 * flag is read and written under the filter lock, while notifications are sent after the lock is
 * released.
 */
#include "recording_sink.h"

#include <evcode.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include <new>

// {8E3A1C55-2F7B-4D90-A6C4-71B2E5D9F034}
static const CLSID CLSID_RecordingSink = {
    0x8e3a1c55, 0x2f7b, 0x4d90, {0xa6, 0xc4, 0x71, 0xb2, 0xe5, 0xd9, 0xf0, 0x34}};

RecordingInputPin::RecordingInputPin(RecordingSink* sink, CriticalSection* lock)
    : SinkInputPin(sink, lock), sink_(sink)
{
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
    // Dropped with the connection, so the next one that asks for an allocator gets a new object.
    own_.Reset();
    return SinkInputPin::BreakConnect();
}

HRESULT STDMETHODCALLTYPE RecordingInputPin::EndOfStream()
{
    sink_->Record(SinkEvent{SinkEvent::Kind::EndOfStream});
    sink_->OnEndOfStream();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingInputPin::BeginFlush()
{
    // Set before the event is recorded, so samples arriving from here on are refused. EndFlush
    // goes the other way round: it records first, so a sample let in afterwards appears behind the
    // end of the flush.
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

HRESULT STDMETHODCALLTYPE RecordingInputPin::GetAllocator(IMemAllocator** ppAllocator)
{
    // A null pointer goes to the base class too, because the code below writes through it.
    if (ppAllocator == nullptr || !sink_->Settings().offersAllocator) {
        return SinkInputPin::GetAllocator(ppAllocator);
    }
    *ppAllocator = nullptr;
    // Created on the first request and then kept, so repeated calls hand out the same object and
    // OwnAllocator can be compared with it.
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

HRESULT STDMETHODCALLTYPE RecordingInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps)
{
    if (pProps == nullptr || !sink_->Settings().statesRequirements) {
        return SinkInputPin::GetAllocatorRequirements(pProps);
    }
    *pProps = sink_->Settings().requirements;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE RecordingInputPin::Receive(IMediaSample* pSample)
{
    if (pSample == nullptr) {
        return E_POINTER;
    }
    // Tested before the stopped state, so a sample that meets both conditions gets S_FALSE and is
    // not listed as refused while stopped.
    if (flushing_) {
        return S_FALSE;
    }
    if (IsStopped()) {
        sink_->OnRefusedWhileStopped(pSample);
        return VFW_E_WRONG_STATE;
    }
    // Counts from 0 and only samples that passed the checks above: refuseSample = 2 refuses the
    // third one. The refused sample uses up its index but is not recorded, and ClearEvents does
    // not restart the count.
    const int index = samplesReceived_++;
    if (index == sink_->Settings().refuseSample) {
        return sink_->Settings().refusal;
    }
    sink_->Record(SinkEvent::Describe(pSample));
    return S_OK;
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
    : SinkFilter(&filterLock_, CLSID_RecordingSink), settings_(settings), pin_(this, &filterLock_)
{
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
        // Taking the pending flag together with the state change means one end-of-stream is
        // announced once, and not at all if the base class fails to run.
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

void RecordingSink::OnEndOfStream()
{
    // Set before the state is looked at, so a waiting test may wake up before EC_COMPLETE has been
    // sent.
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

void RecordingSink::OnRefusedWhileStopped(IMediaSample* sample)
{
    ScopedLock lock(refusalLock_);
    refusedWhileStopped_.push_back(SinkEvent::Describe(sample).firstWord);
    // Set after the word is stored and under the same lock, so whoever wakes up finds it in the
    // list.
    refused_.Set();
}

std::vector<int> RecordingSink::RefusedWhileStopped()
{
    ScopedLock lock(refusalLock_);
    return refusedWhileStopped_;
}

void RecordingSink::ClearEvents()
{
    ClearRecord();
    endOfStream_.Clear();
    // List and event are cleared under one lock, so a refusal arriving meanwhile is either
    // forgotten completely or kept completely.
    ScopedLock lock(refusalLock_);
    refusedWhileStopped_.clear();
    refused_.Clear();
}
