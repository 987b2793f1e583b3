#include "enum_pins.h"

#include "base_filter.h"
#include "base_pin.h"

CEnumPins::CEnumPins(CBaseFilter* filter, ULONG position, LONG version)
    : VersionedEnumerator(filter, position, version)
{
}

LONG CEnumPins::VersionOf(CBaseFilter* filter)
{
    return filter->GetPinVersion();
}

HRESULT STDMETHODCALLTYPE CEnumPins::Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched)
{
    const HRESULT checked = BeginNext(ppPins, cPins, pcFetched);
    if (checked != S_OK) {
        return checked;
    }
    ULONG fetched = 0;
    while (fetched < cPins) {
        CBasePin* pin = owner_->GetPin(static_cast<int>(position_));
        if (pin == nullptr) {
            break;
        }
        ppPins[fetched] = pin;
        pin->AddRef();
        ++fetched;
        ++position_;
    }
    return EndNext(cPins, fetched, pcFetched);
}

HRESULT STDMETHODCALLTYPE CEnumPins::Skip(ULONG cPins)
{
    if (IsOutOfSync()) {
        return VFW_E_ENUM_OUT_OF_SYNC;
    }
    const ULONG count = static_cast<ULONG>(owner_->GetPinCount());
    const ULONG left = position_ < count ? count - position_ : 0;
    if (cPins > left) {
        // Past the end: the enumerator stays at the end.
        position_ = count;
        return S_FALSE;
    }
    position_ += cPins;
    return S_OK;
}
