// A test source built on CSource and CSourceStream: one output pin offering
// 16-bit stereo PCM at 44100 Hz whose samples carry a counter pattern (every
// 16-bit word of buffer k is k), stamped with consecutive sample times. It
// delivers a set number of buffers and then ends the stream with S_FALSE,
// and counts what the base classes asked of it.
#pragma once

#include "com_ptr.h"
#include "filter_setup.h"
#include "source.h"
#include "source_stream.h"

#include <atomic>

// A class identifier of the tests' own.
extern const CLSID CLSID_CounterSource;

constexpr REFERENCE_TIME kCounterBufferDurationReference = 1000;

struct CounterSettings {
    int buffersToDeliver = 4;
    long bufferSizeBytes = 4096;
    long bufferCount = 2;
    // FillBuffer fails with `failureCode` for this buffer index (-1: never).
    int failAtBuffer = -1;
    HRESULT failureCode = E_UNEXPECTED;
    // DecideBufferSize fails with this code when it is a failure.
    HRESULT decideBufferSizeResult = S_OK;
    // Whether the fill loop should go on after Deliver refused a sample.
    bool continueAfterDeliveryFailure = false;
    // OnThreadCreate's result.
    HRESULT threadCreateResult = S_OK;
    // What GetSetupData answers.
    const AMOVIESETUP_FILTER* setupData = nullptr;
};

class CounterStream;

class CounterSource : public CSource {
public:
    // A new filter with one reference, or null.
    static CounterSource* Create(const CounterSettings& settings, LPUNKNOWN outer = nullptr);
    ~CounterSource() override;

    CounterStream* Stream() const { return stream_; }
    const CounterSettings& Settings() const { return settings_; }
    CriticalSection* FilterLock() { return pStateLock(); }
    const AMOVIESETUP_FILTER* GetSetupData() override { return settings_.setupData; }
    // Set by the destructor, so a test can tell the object is gone.
    static std::atomic<int> destroyed;

private:
    CounterSource(const CounterSettings& settings, LPUNKNOWN outer);
    CounterSettings settings_;
    CounterStream* stream_ = nullptr;
};

class CounterStream : public CSourceStream {
public:
    CounterStream(HRESULT* result, CounterSource* filter);

    // What the base classes asked; read while the graph is stopped or
    // through the atomics while it runs.
    std::atomic<int> buffersFilled{0};
    std::atomic<int> threadCreates{0};
    std::atomic<int> threadDestroys{0};
    std::atomic<int> startPlays{0};
    std::atomic<int> deliveryFailures{0};
    std::atomic<HRESULT> lastDeliveryFailure{S_OK};
    std::atomic<int> workerApartment{-1}; // APTTYPE seen on the worker
    // OnThreadCreate's answer, from the settings unless a test changes it.
    std::atomic<HRESULT> threadCreateResult{S_OK};
    ALLOCATOR_PROPERTIES lastRequest = {}; // as DecideBufferSize received it
    ALLOCATOR_PROPERTIES lastGranted = {};

    // For the delivery helpers, public for tests.
    using CBaseOutputPin::DeliverBeginFlush;
    using CBaseOutputPin::DeliverEndFlush;
    using CBaseOutputPin::DeliverEndOfStream;
    using CBaseOutputPin::DeliverNewSegment;
    IMemAllocator* Allocator() const { return m_pAllocator.Get(); }

protected:
    HRESULT FillBuffer(IMediaSample* sample) override;
    HRESULT GetMediaType(CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    HRESULT OnThreadCreate() override;
    HRESULT OnThreadDestroy() override;
    HRESULT OnThreadStartPlay() override;
    bool ShouldContinueAfterDeliveryFailure(HRESULT deliveryResult) override;
    using CSourceStream::GetMediaType;

private:
    CounterSource* source_;
    int nextBuffer_ = 0; // worker thread only
};

// The media type CounterStream offers.
void MakeCounterMediaType(CMediaType* type);
