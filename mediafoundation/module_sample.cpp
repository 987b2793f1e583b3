#include "module_sample.h"

#include "com_ptr.h"
#include "playback_state.h"

#include <mfapi.h>

namespace {

// Renders into `buffer` and marks its length; `block` describes what came.
HRESULT RenderInto(PlaybackState& playback, IMFMediaBuffer* buffer, std::int32_t capacityBytes,
                   RenderedBlock& block, std::int32_t& framesRendered)
{
    BYTE* data = nullptr;
    HRESULT hr = buffer->Lock(&data, nullptr, nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    framesRendered = playback.RenderBlock(data, capacityBytes, block);
    hr = buffer->Unlock();
    if (FAILED(hr)) {
        return hr;
    }
    return framesRendered > 0 ? buffer->SetCurrentLength(static_cast<DWORD>(block.Bytes)) : S_OK;
}

} // namespace

HRESULT RenderSample(PlaybackState& playback, std::int32_t frames, REFERENCE_TIME startReference,
                     IMFSample** sample)
{
    *sample = nullptr;
    const std::int32_t capacityBytes = frames * playback.BlockAlign();
    ComPtr<IMFMediaBuffer> buffer;
    HRESULT hr = MFCreateMemoryBuffer(static_cast<DWORD>(capacityBytes), buffer.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    RenderedBlock block;
    std::int32_t framesRendered = 0;
    hr = RenderInto(playback, buffer.Get(), capacityBytes, block, framesRendered);
    if (FAILED(hr)) {
        return hr;
    }
    if (framesRendered == 0) {
        return S_FALSE;
    }
    ComPtr<IMFSample> created;
    hr = MFCreateSample(created.Receive());
    if (SUCCEEDED(hr)) {
        hr = created->AddBuffer(buffer.Get());
    }
    if (SUCCEEDED(hr)) {
        hr = created->SetSampleTime(startReference + block.SampleStart);
    }
    if (SUCCEEDED(hr)) {
        hr = created->SetSampleDuration(block.SampleStop - block.SampleStart);
    }
    if (SUCCEEDED(hr) && block.Discontinuity) {
        hr = created->SetUINT32(MFSampleExtension_Discontinuity, TRUE);
    }
    if (FAILED(hr)) {
        return hr;
    }
    *sample = created.Detach();
    return S_OK;
}
