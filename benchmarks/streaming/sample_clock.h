// A Sample Grabber callback that notes when a wanted sample arrives: the
// first one after Arm, or the first discontinuity after Arm.
#pragma once

#include "event.h"

#include <qedit.h>

#include <atomic>
#include <chrono>

class SampleClock : public ISampleGrabberCB {
public:
    using Clock = std::chrono::steady_clock;

    // Lives on the benchmark's stack, longer than the graph that calls it.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE SampleCB(double sampleTime, IMediaSample* sample) override;
    HRESULT STDMETHODCALLTYPE BufferCB(double, BYTE*, long) override { return E_NOTIMPL; }

    // From now on, the next sample (or the next discontinuity) is noted.
    void Arm(bool discontinuityOnly);
    // The time it arrived; false when none came within the timeout.
    bool WaitForArrival(DWORD timeoutMilliseconds, Clock::time_point* arrival);
    long SamplesSeen() const { return samplesSeen_.load(); }

private:
    std::atomic<bool> armed_{false};
    std::atomic<bool> discontinuityOnly_{false};
    std::atomic<long> samplesSeen_{0};
    Clock::time_point arrival_;
    Event arrived_{Event::Reset::Manual};
};
