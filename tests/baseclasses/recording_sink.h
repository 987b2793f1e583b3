// A test renderer that records what crosses its input pin: new segments,
// flushes, end-of-stream and each sample's length, times, marks and first
// 16-bit word, in the order they arrived. It accepts any media type (or
// only one major type), refuses samples while flushing, and raises
// EC_COMPLETE when end-of-stream arrives while it runs (or when it is run
// after one), as a renderer does. A sample that arrives while it is stopped
// is refused (VFW_E_WRONG_STATE) and its first word kept apart: the graph
// stops downstream filters first, so the sample a source has in flight then
// is refused. Usable in a graph or connected directly.
//
// Locking: the filter lock guards state and connection; a separate record
// lock guards the record, so a test can read it while samples arrive.
#pragma once

#include "com_ptr.h"
#include "critical_section.h"
#include "event.h"
#include "sink_filter.h"

#include <strmif.h>

#include <vector>

struct SinkSettings {
    // GUID_NULL: any major type.
    GUID acceptedMajorType = GUID_NULL;
    // Answered by GetAllocatorRequirements when set; otherwise E_NOTIMPL.
    bool statesRequirements = false;
    ALLOCATOR_PROPERTIES requirements = {};
    // Offers an allocator of its own from GetAllocator; otherwise
    // VFW_E_NO_ALLOCATOR, as Wine's renderers do.
    bool offersAllocator = false;
    // Receive answers `refusal` for the sample with this index (-1: never).
    int refuseSample = -1;
    HRESULT refusal = S_FALSE;
};

class RecordingSink;

class RecordingInputPin : public SinkInputPin {
public:
    RecordingInputPin(RecordingSink* sink, CriticalSection* lock);

    // IPin, the input side
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;

    // IMemInputPin
    HRESULT STDMETHODCALLTYPE GetAllocator(IMemAllocator** ppAllocator) override;
    HRESULT STDMETHODCALLTYPE GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample* pSample) override;
    HRESULT STDMETHODCALLTYPE ReceiveCanBlock() override { return S_FALSE; }

    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT BreakConnect() override;

    IMemAllocator* OwnAllocator() const { return own_.Get(); }

private:
    RecordingSink* sink_;
    ComPtr<IMemAllocator> own_;
    volatile bool flushing_ = false;
    int samplesReceived_ = 0;
};

class RecordingSink : public SinkFilter {
public:
    // A new filter with one reference.
    static RecordingSink* Create(const SinkSettings& settings = SinkSettings());

    CBasePin* GetPin(int n) override { return n == 0 ? &pin_ : nullptr; }

    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME tStart) override;

    IPin* InputPin() { return &pin_; }
    RecordingInputPin& Input() { return pin_; }
    const SinkSettings& Settings() const { return settings_; }

    // Forgets what was recorded, end-of-stream and refusals included.
    void ClearEvents();
    // True once end-of-stream arrived within the time given.
    bool WaitForEndOfStream(DWORD timeoutMilliseconds) { return endOfStream_.Wait(timeoutMilliseconds); }

    // The first word of each sample refused while stopped, in order.
    std::vector<int> RefusedWhileStopped();
    // True once a sample was refused while stopped within the time given.
    bool WaitForRefusalWhileStopped(DWORD timeoutMilliseconds) { return refused_.Wait(timeoutMilliseconds); }

private:
    friend class RecordingInputPin;
    explicit RecordingSink(const SinkSettings& settings);
    void OnEndOfStream();
    void OnRefusedWhileStopped(IMediaSample* sample);

    CriticalSection filterLock_;
    SinkSettings settings_;
    RecordingInputPin pin_;
    Event endOfStream_{Event::Reset::Manual};
    bool completionPending_ = false; // under the filter lock
    CriticalSection refusalLock_;
    std::vector<int> refusedWhileStopped_; // under the refusal lock
    Event refused_{Event::Reset::Manual};
};
