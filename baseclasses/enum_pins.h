// CEnumPins: IEnumPins over a CBaseFilter's pins. It holds a reference on
// the filter, and reports VFW_E_ENUM_OUT_OF_SYNC once pins were added or
// removed since it was made or last Reset.
//
// Locking: Next and Skip read the pin list under the filter lock.
#pragma once

#include "com_ptr.h"
#include "unknown.h"

#include <windows.h>
#include <strmif.h>

class CBaseFilter;

class CEnumPins : public ForwardingUnknown<CUnknown, IEnumPins> {
public:
    // E_OUTOFMEMORY when the enumerator cannot be allocated.
    static HRESULT Create(CBaseFilter* filter, IEnumPins** enumerator);

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IEnumPins
    HRESULT STDMETHODCALLTYPE Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG cPins) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumPins** ppEnum) override;

private:
    CEnumPins(CBaseFilter* filter, ULONG position, LONG version);
    bool IsOutOfSync() const;

    CBaseFilter* filter_;
    ComPtr<IBaseFilter> filterReference_;
    ULONG position_;
    LONG version_;
};
