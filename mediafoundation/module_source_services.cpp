// The source's services: its metadata, and rate 1.0 as the only rate.
#include "module_media_source.h"

#include "module_metadata.h"

#include <mfapi.h>
#include <mferror.h>

namespace {

// 1.0 is exact in binary floating point, so the rate checks can compare with == and need no
// tolerance.
constexpr float kOnlyRate = 1.0f;

// Answers for the slowest and the fastest rate alike, which makes the range the single value 1.0.
// Reverse is refused before thinning, and a refused query leaves *rate untouched.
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

// A known service asked for the wrong interface gives E_NOINTERFACE, an unknown service
// MF_E_UNSUPPORTED_SERVICE. Each interface needs its own cast, because with several base classes
// their pointers differ. The caller releases the reference it gets.
HRESULT STDMETHODCALLTYPE ModuleMediaSource::GetService(REFGUID service, REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    const HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    if (IsEqualGUID(service, MF_METADATA_PROVIDER_SERVICE)) {
        if (!IsEqualIID(riid, IID_IMFMetadataProvider)) {
            return E_NOINTERFACE;
        }
        return GetInterface(static_cast<IMFMetadataProvider*>(this), ppv);
    }
    if (IsEqualGUID(service, MF_RATE_CONTROL_SERVICE)) {
        if (IsEqualIID(riid, IID_IMFRateSupport)) {
            return GetInterface(static_cast<IMFRateSupport*>(this), ppv);
        }
        if (IsEqualIID(riid, IID_IMFRateControl)) {
            return GetInterface(static_cast<IMFRateControl*>(this), ppv);
        }
        return E_NOINTERFACE;
    }
    return MF_E_UNSUPPORTED_SERVICE;
}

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
    const HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    return CheckRateQuery(direction, thin, rate);
}

// The nearest rate is written before the checks, so a refused caller still learns what would work:
// asking for 2.0 gives MF_E_UNSUPPORTED_RATE and a nearest rate of 1.0. Negative rates get the
// same answer, not the reverse error.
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
    // The shutdown check and the posting share one hold of lock_, which PostCommandLocked
    // requires, so the state cannot change between them. The event itself comes later, from Carry.
    ScopedLock lock(lock_);
    if (requestedState_ == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    // The rate does not change, but whoever set it waits for the event.
    Command command;
    command.kind = Command::Kind::RateChange;
    return PostCommandLocked(command);
}

// Only the rate pointer is required; a caller not interested in thinning may pass null for it.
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

// The result is set to null before the other checks, so a caller finds no stale pointer after a
// failure. Stream identifier 0 stands for the presentation as a whole.
HRESULT STDMETHODCALLTYPE ModuleMediaSource::GetMFMetadata(IMFPresentationDescriptor* descriptor,
                                                           DWORD streamIdentifier, DWORD /*flags*/,
                                                           IMFMetadata** metadata)
{
    if (metadata == nullptr) {
        return E_POINTER;
    }
    *metadata = nullptr;
    if (descriptor == nullptr) {
        return E_INVALIDARG;
    }
    const HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    // The module's texts describe the presentation; its stream has none of its own.
    if (streamIdentifier != 0) {
        return MF_E_PROPERTY_NOT_FOUND;
    }
    return ModuleMetadata::Create(title_, songMessage_, metadata);
}
