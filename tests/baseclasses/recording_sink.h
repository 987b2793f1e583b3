// A test renderer that records what crosses its input pin: new segments,
// flushes, end-of-stream and each sample's length, times, marks and first
// 16-bit word, in the order they arrived. It accepts any media type (or
// only one major type), refuses samples while flushing, and raises
// EC_COMPLETE when end-of-stream arrives while it runs (or when it is run
// after one), as a renderer does. Usable in a graph or connected directly.
//
// Locking: the filter lock guards state and connection; a separate record
// lock guards the record, so a test can read it while samples arrive.
#pragma once

#include <base_filter.h>
#include <base_pin.h>
#include <com_ptr.h>

#include <critical_section.h>
#include <event.h>

#include <strmif.h>

#include <vector>

struct SinkEvent {
    enum class Kind { NewSegment, BeginFlush, EndFlush, EndOfStream, Sample };
    Kind kind;
    // NewSegment
    REFERENCE_TIME segmentStart = 0;
    REFERENCE_TIME segmentStop = 0;
    double segmentRate = 0;
    // Sample
    long lengthBytes = 0;
    bool hasTime = false;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    bool hasMediaTime = false;
    LONGLONG mediaStart = 0;
    LONGLONG mediaStop = 0;
    bool discontinuity = false;
    bool syncPoint = false;
    int firstWord = -1; // the first 16-bit word of the data, -1 when shorter
};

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

class RecordingInputPin : public CBasePin, public IMemInputPin {
public:
    RecordingInputPin(RecordingSink* sink, CriticalSection* lock);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IPin, the input side
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

    // IMemInputPin
    HRESULT STDMETHODCALLTYPE GetAllocator(IMemAllocator** ppAllocator) override;
    HRESULT STDMETHODCALLTYPE NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
    HRESULT STDMETHODCALLTYPE GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample* pSample) override;
    HRESULT STDMETHODCALLTYPE ReceiveMultiple(IMediaSample** pSamples, long nSamples,
                                              long* nSamplesProcessed) override;
    HRESULT STDMETHODCALLTYPE ReceiveCanBlock() override;

    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT BreakConnect() override;

    // The allocator the output pin chose (NotifyAllocator), not add-ref'd.
    IMemAllocator* NotifiedAllocator() const { return notified_.Get(); }
    IMemAllocator* OwnAllocator() const { return own_.Get(); }

private:
    RecordingSink* sink_;
    ComPtr<IMemAllocator> notified_;
    ComPtr<IMemAllocator> own_;
    volatile bool flushing_ = false;
    int samplesReceived_ = 0;
};

class RecordingSink : public CBaseFilter, public IAMFilterMiscFlags {
public:
    // A new filter with one reference.
    static RecordingSink* Create(const SinkSettings& settings = SinkSettings());
    ~RecordingSink() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;

    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME tStart) override;

    // IAMFilterMiscFlags: a renderer, so the graph waits for its EC_COMPLETE.
    ULONG STDMETHODCALLTYPE GetMiscFlags() override;

    IPin* InputPin() { return &pin_; }
    RecordingInputPin& Input() { return pin_; }
    const SinkSettings& Settings() const { return settings_; }

    // A copy of everything recorded so far, and the samples alone.
    std::vector<SinkEvent> Events();
    std::vector<SinkEvent> Samples();
    void ClearEvents();
    // True once end-of-stream arrived within the time given.
    bool WaitForEndOfStream(DWORD timeoutMilliseconds);
    // True once `count` samples arrived in all within the time given.
    bool WaitForSamples(size_t count, DWORD timeoutMilliseconds);

private:
    friend class RecordingInputPin;
    explicit RecordingSink(const SinkSettings& settings);
    void Record(const SinkEvent& event);
    void OnEndOfStream();

    CriticalSection filterLock_;
    SinkSettings settings_;
    RecordingInputPin pin_;
    CriticalSection recordLock_;
    std::vector<SinkEvent> events_;
    Event recorded_{Event::Reset::Automatic};
    Event endOfStream_{Event::Reset::Manual};
    bool completionPending_ = false; // under the filter lock
};
