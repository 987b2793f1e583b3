// CEnumPins: IEnumPins over a CBaseFilter's pins. It holds a reference on
// the filter, and reports VFW_E_ENUM_OUT_OF_SYNC once pins were added or
// removed since it was made or last Reset.
//
// Locking: Next and Skip read the pin list under the filter lock.
#pragma once

#include "versioned_enumerator.h"

#include <windows.h>
#include <strmif.h>

class CBaseFilter;

class CEnumPins : public VersionedEnumerator<CEnumPins, IEnumPins, CBaseFilter, IBaseFilter> {
public:
    // IEnumPins; Reset and Clone are VersionedEnumerator's.
    HRESULT STDMETHODCALLTYPE Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG cPins) override;

private:
    friend class VersionedEnumerator<CEnumPins, IEnumPins, CBaseFilter, IBaseFilter>;
    CEnumPins(CBaseFilter* filter, ULONG position, LONG version);
    static REFIID Iid() { return IID_IEnumPins; }
    static LONG VersionOf(CBaseFilter* filter);
};
