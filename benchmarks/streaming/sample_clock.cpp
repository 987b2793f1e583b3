/*
 * Hands the time of one awaited sample from the streaming thread, which runs SampleCB, to the
 * thread that called Arm and then WaitForArrival.
 */
#include "sample_clock.h"

HRESULT STDMETHODCALLTYPE SampleClock::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ISampleGrabberCB)) {
        *ppv = static_cast<ISampleGrabberCB*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE SampleClock::SampleCB(double /*sampleTime*/, IMediaSample* sample)
{
    const Clock::time_point now = Clock::now();
    ++samplesSeen_;
    if (!armed_.load()) {
        return S_OK;
    }
    if (discontinuityOnly_.load() && sample->IsDiscontinuity() != S_OK) {
        return S_OK;
    }
    // arrival_ is not atomic: it is written before Set, and the waiter reads it only after the
    // event.
    arrival_ = now;
    armed_ = false;
    arrived_.Set();
    return S_OK;
}

void SampleClock::Arm(bool discontinuityOnly)
{
    arrived_.Clear();
    discontinuityOnly_ = discontinuityOnly;
    // Set last, so that a callback that finds it armed also finds the new mode.
    armed_ = true;
}

bool SampleClock::WaitForArrival(DWORD timeoutMilliseconds, Clock::time_point* arrival)
{
    if (!arrived_.Wait(timeoutMilliseconds)) {
        armed_ = false;
        return false;
    }
    *arrival = arrival_;
    return true;
}
