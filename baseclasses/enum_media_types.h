// CEnumMediaTypes: IEnumMediaTypes over the types a CBasePin offers through
// GetMediaType(int). It holds a reference on the pin (so on its filter), and
// reports VFW_E_ENUM_OUT_OF_SYNC once the pin's type version changed since
// it was made or last Reset. Types are handed out as deep copies in records
// of the task allocator; the caller frees them with DeleteMediaType.
#pragma once

#include "versioned_enumerator.h"

#include <windows.h>
#include <strmif.h>

class CBasePin;

class CEnumMediaTypes : public VersionedEnumerator<CEnumMediaTypes, IEnumMediaTypes, CBasePin, IPin> {
public:
    // IEnumMediaTypes; Reset and Clone are VersionedEnumerator's.
    HRESULT STDMETHODCALLTYPE Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes,
                                   ULONG* pcFetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG cMediaTypes) override;

private:
    friend class VersionedEnumerator<CEnumMediaTypes, IEnumMediaTypes, CBasePin, IPin>;
    CEnumMediaTypes(CBasePin* pin, ULONG position, LONG version);
    static REFIID Iid() { return IID_IEnumMediaTypes; }
    static LONG VersionOf(CBasePin* pin);
    // True when the pin offers a type at `position`.
    bool HasTypeAt(ULONG position) const;
};
