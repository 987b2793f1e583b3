// What the test renderers share: a one-pin renderer filter that keeps a
// record of what crossed its input pin, and that input pin's plumbing (its
// interfaces, the allocator it is told of, segments, several samples at a
// time). A renderer built on them decides what a sample, a flush,
// end-of-stream and a state change do.
//
// Locking: the record has a lock of its own, so a test can read it while
// samples arrive; the subclass's filter lock guards state and connection.
#pragma once

#include "base_filter.h"
#include "base_pin.h"
#include "com_ptr.h"
#include "critical_section.h"
#include "event.h"

#include <strmif.h>

#include <vector>

// One thing that crossed a test sink's input pin, or a sample as it passed
// the Sample Grabber.
struct SinkEvent {
    enum class Kind { NewSegment, BeginFlush, EndFlush, EndOfStream, Sample };
    Kind kind = Kind::Sample;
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

    // A sample as it arrived: its length, times, marks and first word.
    static SinkEvent Describe(IMediaSample* sample);
};

class SinkFilter : public ForwardingUnknown<CBaseFilter, IAMFilterMiscFlags> {
public:
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // A renderer, so that a graph waits for its EC_COMPLETE.
    ULONG STDMETHODCALLTYPE GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }
    int GetPinCount() override { return 1; }

    void Record(const SinkEvent& event);
    // A copy of everything recorded so far, and the samples alone.
    std::vector<SinkEvent> Events();
    std::vector<SinkEvent> Samples();
    // True once `count` samples in all have arrived within the time given.
    bool WaitForSamples(size_t count, DWORD timeoutMilliseconds);

protected:
    // `lock` is the subclass's filter lock.
    SinkFilter(CriticalSection* lock, REFCLSID clsid);
    void ClearRecord();

private:
    CriticalSection recordLock_;
    std::vector<SinkEvent> events_;
    Event recorded_{Event::Reset::Automatic};
};

class SinkInputPin : public ForwardingUnknown<CBasePin, IMemInputPin> {
public:
    SinkInputPin(SinkFilter* sink, CriticalSection* lock);

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // Recorded, then kept as the base pin does.
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

    // No allocator of the pin's own (VFW_E_NO_ALLOCATOR, as Wine's renderers
    // answer) and no requirements (E_NOTIMPL) unless a subclass says otherwise.
    HRESULT STDMETHODCALLTYPE GetAllocator(IMemAllocator** ppAllocator) override;
    HRESULT STDMETHODCALLTYPE NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
    HRESULT STDMETHODCALLTYPE GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) override;
    // Each in turn through Receive, up to the first that is not S_OK.
    HRESULT STDMETHODCALLTYPE ReceiveMultiple(IMediaSample** pSamples, long nSamples,
                                              long* nSamplesProcessed) override;

    HRESULT BreakConnect() override;

    // The allocator the output pin chose (NotifyAllocator), not add-ref'd.
    IMemAllocator* NotifiedAllocator() const { return notified_.Get(); }

protected:
    SinkFilter* Sink() const { return sink_; }

private:
    SinkFilter* sink_;
    ComPtr<IMemAllocator> notified_;
};
