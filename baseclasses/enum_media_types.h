// CEnumMediaTypes: IEnumMediaTypes over the types a CBasePin offers through
// GetMediaType(int). It holds a reference on the pin (so on its filter), and
// reports VFW_E_ENUM_OUT_OF_SYNC once the pin's type version changed since
// it was made or last Reset. Types are handed out as deep copies in records
// of the task allocator; the caller frees them with DeleteMediaType.
#pragma once

#include "com_ptr.h"
#include "unknown.h"

#include <windows.h>
#include <strmif.h>

class CBasePin;

class CEnumMediaTypes : public ForwardingUnknown<CUnknown, IEnumMediaTypes> {
public:
    // E_OUTOFMEMORY when the enumerator cannot be allocated.
    static HRESULT Create(CBasePin* pin, IEnumMediaTypes** enumerator);

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IEnumMediaTypes
    HRESULT STDMETHODCALLTYPE Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes,
                                   ULONG* pcFetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG cMediaTypes) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumMediaTypes** ppEnum) override;

private:
    CEnumMediaTypes(CBasePin* pin, ULONG position, LONG version);
    bool IsOutOfSync() const;
    // True when the pin offers a type at `position`.
    bool HasTypeAt(ULONG position) const;

    CBasePin* pin_;
    ComPtr<IPin> pinReference_;
    ULONG position_;
    LONG version_;
};
