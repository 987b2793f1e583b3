#include "pcm_capture.h"

HRESULT STDMETHODCALLTYPE PcmCapture::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ISampleGrabberCB)) {
        *ppv = static_cast<ISampleGrabberCB*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE PcmCapture::SampleCB(double, IMediaSample*)
{
    // The grabber is set up to call BufferCB only.
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE PcmCapture::BufferCB(double, BYTE* buffer, LONG bufferBytes)
{
    if (buffer == nullptr || bufferBytes <= 0 || FAILED(writeResult_.load())) {
        return S_OK;
    }
    const HRESULT hr = writer_.Append(buffer, static_cast<std::uint32_t>(bufferBytes));
    if (FAILED(hr)) {
        writeResult_.store(hr);
        return S_OK;
    }
    capturedBytes_ += static_cast<std::uint64_t>(bufferBytes);
    return S_OK;
}
