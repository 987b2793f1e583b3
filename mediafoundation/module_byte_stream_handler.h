// The byte-stream handler Media Foundation's source resolver creates for a
// module file: it makes a ModuleMediaSource from the byte stream. Creations
// run on a work queue; lock_ guards the list of those not yet ended.
#pragma once

#include "com_ptr.h"
#include "critical_section.h"
#include "mf_declarations.h"
#include "object_creation.h"
#include "unknown.h"

#include <windows.h>

#include <vector>

class ModuleByteStreamHandler : public ForwardingUnknown<CUnknown, IMFByteStreamHandler> {
public:
    // The factory table's constructor: no aggregation.
    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* result);

    // IUnknown: through the owner (ForwardingUnknown).
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IMFByteStreamHandler. BeginCreateObject needs MF_RESOLUTION_MEDIASOURCE
    // (E_INVALIDARG without); the URL and properties are not used.
    // EndCreateObject gives MF_E_UNSUPPORTED_BYTESTREAM_TYPE for a stream
    // that is not a module we play (empty, over 64 MiB, or refused by every
    // loader), MF_E_OPERATION_CANCELLED after CancelObjectCreation.
    HRESULT STDMETHODCALLTYPE BeginCreateObject(IMFByteStream* byteStream, LPCWSTR url, DWORD flags,
                                                IPropertyStore* properties, IUnknown** cancelCookie,
                                                IMFAsyncCallback* callback, IUnknown* state) override;
    HRESULT STDMETHODCALLTYPE EndCreateObject(IMFAsyncResult* result, MF_OBJECT_TYPE* objectType,
                                              IUnknown** object) override;
    HRESULT STDMETHODCALLTYPE CancelObjectCreation(IUnknown* cancelCookie) override;
    HRESULT STDMETHODCALLTYPE GetMaxNumberOfBytesRequiredForResolution(QWORD* bytes) override;

private:
    ModuleByteStreamHandler();

    // The creation whose identity `object` has, taken out of the list when
    // `take`; null when there is none. Caller holds lock_.
    ComPtr<ObjectCreation> FindCreationLocked(IUnknown* object, bool take);

    CriticalSection lock_;
    std::vector<ComPtr<ObjectCreation>> creations_;
};
