#include "enum_media_types.h"

#include "base_pin.h"
#include "media_type.h"

#include <vfwmsgs.h>

#include <climits>

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pin, ULONG position, LONG version)
    : VersionedEnumerator(pin, position, version)
{
}

LONG CEnumMediaTypes::VersionOf(CBasePin* pin)
{
    return pin->GetMediaTypeVersion();
}

bool CEnumMediaTypes::HasTypeAt(ULONG position) const
{
    if (position > static_cast<ULONG>(INT_MAX)) {
        return false;
    }
    CMediaType type;
    return owner_->GetMediaType(static_cast<int>(position), &type) == S_OK;
}

HRESULT STDMETHODCALLTYPE CEnumMediaTypes::Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes,
                                                ULONG* pcFetched)
{
    const HRESULT checked = BeginNext(ppMediaTypes, cMediaTypes, pcFetched);
    if (checked != S_OK) {
        return checked;
    }
    ULONG fetched = 0;
    while (fetched < cMediaTypes && position_ <= static_cast<ULONG>(INT_MAX)) {
        CMediaType type;
        if (owner_->GetMediaType(static_cast<int>(position_), &type) != S_OK) {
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
    return EndNext(cMediaTypes, fetched, pcFetched);
}

HRESULT STDMETHODCALLTYPE CEnumMediaTypes::Skip(ULONG cMediaTypes)
{
    if (IsOutOfSync()) {
        return VFW_E_ENUM_OUT_OF_SYNC;
    }
    // One type at a time, so that skipping far past the end stops at it.
    for (ULONG skipped = 0; skipped < cMediaTypes; ++skipped) {
        // From position 1 of three types, Skip(5) advances to 3 and returns S_FALSE there.
        if (!HasTypeAt(position_)) {
            return S_FALSE;
        }
        ++position_;
    }
    return S_OK;
}
