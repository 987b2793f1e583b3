// IMFRateSupport and IMFRateControl of the media source: forward at rate 1.0
// and nothing else; setting that rate is a command like any other, so that
// whoever set it gets its event in order.
#include "module_media_source.h"

#include <mfapi.h>
#include <mferror.h>

namespace {

constexpr float kOnlyRate = 1.0f;

HRESULT CheckRateQuery(MFRATE_DIRECTION direction, BOOL thin, float* rate)
{
    if (rate == nullptr) {
        return E_POINTER;
    }
    if (direction == MFRATE_REVERSE) {
        return MF_E_REVERSE_UNSUPPORTED;
    }
    if (thin) {
        return MF_E_THINNING_UNSUPPORTED;
    }
    *rate = kOnlyRate;
    return S_OK;
}

} // namespace

HRESULT STDMETHODCALLTYPE ModuleMediaSource::GetSlowestRate(MFRATE_DIRECTION direction, BOOL thin,
                                                            float* rate)
{
    const HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    return CheckRateQuery(direction, thin, rate);
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::GetFastestRate(MFRATE_DIRECTION direction, BOOL thin,
                                                            float* rate)
{
    // The one rate is the slowest and the fastest alike.
    return GetSlowestRate(direction, thin, rate);
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::IsRateSupported(BOOL thin, float rate, float* nearestRate)
{
    const HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    if (nearestRate != nullptr) {
        *nearestRate = kOnlyRate;
    }
    if (thin) {
        return MF_E_THINNING_UNSUPPORTED;
    }
    return rate == kOnlyRate ? S_OK : MF_E_UNSUPPORTED_RATE;
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::SetRate(BOOL thin, float rate)
{
    if (thin) {
        return MF_E_THINNING_UNSUPPORTED;
    }
    if (rate != kOnlyRate) {
        return MF_E_UNSUPPORTED_RATE;
    }
    ScopedLock lock(lock_);
    if (requestedState_ == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    // The rate does not change, but whoever set it waits for the event.
    Command command;
    command.kind = Command::Kind::RateChange;
    return PostCommandLocked(command);
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::GetRate(BOOL* thin, float* rate)
{
    if (rate == nullptr) {
        return E_POINTER;
    }
    const HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    if (thin != nullptr) {
        *thin = FALSE;
    }
    *rate = kOnlyRate;
    return S_OK;
}
