#include "enum_media_types.h"

#include "base_pin.h"
#include "media_type.h"

#include <vfwmsgs.h>

#include <climits>
#include <new>

HRESULT CEnumMediaTypes::Create(CBasePin* pin, IEnumMediaTypes** enumerator)
{
    auto* created = new (std::nothrow) CEnumMediaTypes(pin, 0, pin->GetMediaTypeVersion());
    if (created == nullptr) {
        *enumerator = nullptr;
        return E_OUTOFMEMORY;
    }
    *enumerator = created;
    created->AddRef();
    return S_OK;
}

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pin, ULONG position, LONG version)
    : ForwardingUnknown(nullptr, nullptr), pin_(pin), pinReference_(static_cast<IPin*>(pin)),
      position_(position), version_(version)
{
}

HRESULT STDMETHODCALLTYPE CEnumMediaTypes::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IEnumMediaTypes)) {
        return GetInterface(static_cast<IEnumMediaTypes*>(this), ppv);
    }
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

bool CEnumMediaTypes::IsOutOfSync() const
{
    return version_ != pin_->GetMediaTypeVersion();
}

bool CEnumMediaTypes::HasTypeAt(ULONG position) const
{
    if (position > static_cast<ULONG>(INT_MAX)) {
        return false;
    }
    CMediaType type;
    return pin_->GetMediaType(static_cast<int>(position), &type) == S_OK;
}

HRESULT STDMETHODCALLTYPE CEnumMediaTypes::Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes,
                                                ULONG* pcFetched)
{
    if (ppMediaTypes == nullptr) {
        return E_POINTER;
    }
    if (pcFetched == nullptr && cMediaTypes != 1) {
        return E_INVALIDARG;
    }
    if (pcFetched != nullptr) {
        *pcFetched = 0;
    }
    if (IsOutOfSync()) {
        return VFW_E_ENUM_OUT_OF_SYNC;
    }
    ULONG fetched = 0;
    while (fetched < cMediaTypes && position_ <= static_cast<ULONG>(INT_MAX)) {
        CMediaType type;
        if (pin_->GetMediaType(static_cast<int>(position_), &type) != S_OK) {
            break;
        }
        AM_MEDIA_TYPE* copy = CreateMediaType(&type);
        if (copy == nullptr) {
            // Hand back nothing rather than part of what was asked for.
            for (ULONG n = 0; n < fetched; ++n) {
                DeleteMediaType(ppMediaTypes[n]);
                ppMediaTypes[n] = nullptr;
            }
            position_ -= fetched;
            return E_OUTOFMEMORY;
        }
        ppMediaTypes[fetched] = copy;
        ++fetched;
        ++position_;
    }
    if (pcFetched != nullptr) {
        *pcFetched = fetched;
    }
    return fetched == cMediaTypes ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CEnumMediaTypes::Skip(ULONG cMediaTypes)
{
    if (IsOutOfSync()) {
        return VFW_E_ENUM_OUT_OF_SYNC;
    }
    // One type at a time, so that skipping far past the end stops at it.
    for (ULONG skipped = 0; skipped < cMediaTypes; ++skipped) {
        if (!HasTypeAt(position_)) {
            return S_FALSE;
        }
        ++position_;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CEnumMediaTypes::Reset()
{
    position_ = 0;
    version_ = pin_->GetMediaTypeVersion();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CEnumMediaTypes::Clone(IEnumMediaTypes** ppEnum)
{
    if (ppEnum == nullptr) {
        return E_POINTER;
    }
    *ppEnum = nullptr;
    if (IsOutOfSync()) {
        return VFW_E_ENUM_OUT_OF_SYNC;
    }
    auto* clone = new (std::nothrow) CEnumMediaTypes(pin_, position_, version_);
    if (clone == nullptr) {
        return E_OUTOFMEMORY;
    }
    *ppEnum = clone;
    clone->AddRef();
    return S_OK;
}
