/*
 * Answers for the stream's identity, descriptor and source, and passes sample requests on to the
 * host. Initialize has to come first, since the inherited event methods use the queue it makes
 * without testing for it. After Shutdown the two getters refuse by the flag kept here, while
 * RequestSample leaves the answer to the host.
 */
#include "module_media_stream.h"

#include <mferror.h>

HRESULT ModuleMediaStream::Initialize(IMFStreamDescriptor* descriptor)
{
    descriptor_ = ComPtr<IMFStreamDescriptor>(descriptor);
    return CreateEventQueue();
}

HRESULT STDMETHODCALLTYPE ModuleMediaStream::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMFMediaEventGenerator) ||
        IsEqualIID(riid, IID_IMFMediaStream)) {
        *ppv = static_cast<IMFMediaStream*>(this);
        // Counts on the source, so a pointer to the stream alone keeps the source alive too.
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ModuleMediaStream::AddRef()
{
    return host_.Source()->AddRef();
}

ULONG STDMETHODCALLTYPE ModuleMediaStream::Release()
{
    return host_.Source()->Release();
}

HRESULT STDMETHODCALLTYPE ModuleMediaStream::GetMediaSource(IMFMediaSource** source)
{
    if (source == nullptr) {
        return E_POINTER;
    }
    *source = nullptr;
    if (shutDown_) {
        return MF_E_SHUTDOWN;
    }
    *source = host_.Source();
    (*source)->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModuleMediaStream::GetStreamDescriptor(IMFStreamDescriptor** descriptor)
{
    if (descriptor == nullptr) {
        return E_POINTER;
    }
    *descriptor = nullptr;
    if (shutDown_) {
        return MF_E_SHUTDOWN;
    }
    descriptor_.CopyTo(descriptor);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModuleMediaStream::RequestSample(IUnknown* token)
{
    return host_.QueueSampleRequest(token);
}

void ModuleMediaStream::Shutdown()
{
    // Set before the queue closes: whoever finds the queue shut down finds the getters refusing as
    // well.
    shutDown_ = true;
    ShutdownEventQueue();
}
