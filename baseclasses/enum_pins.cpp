#include "enum_pins.h"

#include "base_filter.h"
#include "base_pin.h"

#include <vfwmsgs.h>

#include <new>

HRESULT CEnumPins::Create(CBaseFilter* filter, IEnumPins** enumerator)
{
    auto* created = new (std::nothrow) CEnumPins(filter, 0, filter->GetPinVersion());
    if (created == nullptr) {
        *enumerator = nullptr;
        return E_OUTOFMEMORY;
    }
    *enumerator = created;
    created->AddRef();
    return S_OK;
}

CEnumPins::CEnumPins(CBaseFilter* filter, ULONG position, LONG version)
    : ForwardingUnknown(nullptr, nullptr), filter_(filter), filterReference_(filter), position_(position),
      version_(version)
{
}

HRESULT STDMETHODCALLTYPE CEnumPins::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IEnumPins)) {
        return GetInterface(static_cast<IEnumPins*>(this), ppv);
    }
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

bool CEnumPins::IsOutOfSync() const
{
    return version_ != filter_->GetPinVersion();
}

HRESULT STDMETHODCALLTYPE CEnumPins::Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched)
{
    if (ppPins == nullptr) {
        return E_POINTER;
    }
    if (pcFetched == nullptr && cPins != 1) {
        return E_INVALIDARG;
    }
    if (pcFetched != nullptr) {
        *pcFetched = 0;
    }
    if (IsOutOfSync()) {
        return VFW_E_ENUM_OUT_OF_SYNC;
    }
    ULONG fetched = 0;
    while (fetched < cPins) {
        CBasePin* pin = filter_->GetPin(static_cast<int>(position_));
        if (pin == nullptr) {
            break;
        }
        ppPins[fetched] = pin;
        pin->AddRef();
        ++fetched;
        ++position_;
    }
    if (pcFetched != nullptr) {
        *pcFetched = fetched;
    }
    return fetched == cPins ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CEnumPins::Skip(ULONG cPins)
{
    if (IsOutOfSync()) {
        return VFW_E_ENUM_OUT_OF_SYNC;
    }
    const ULONG count = static_cast<ULONG>(filter_->GetPinCount());
    const ULONG left = position_ < count ? count - position_ : 0;
    if (cPins > left) {
        // Past the end: the enumerator stays at the end.
        position_ = count;
        return S_FALSE;
    }
    position_ += cPins;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CEnumPins::Reset()
{
    position_ = 0;
    version_ = filter_->GetPinVersion();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CEnumPins::Clone(IEnumPins** ppEnum)
{
    if (ppEnum == nullptr) {
        return E_POINTER;
    }
    *ppEnum = nullptr;
    if (IsOutOfSync()) {
        return VFW_E_ENUM_OUT_OF_SYNC;
    }
    auto* clone = new (std::nothrow) CEnumPins(filter_, position_, version_);
    if (clone == nullptr) {
        return E_OUTOFMEMORY;
    }
    *ppEnum = clone;
    clone->AddRef();
    return S_OK;
}
