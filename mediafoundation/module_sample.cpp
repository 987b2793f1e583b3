#include "module_sample.h"

#include "com_ptr.h"
#include "playback_state.h"

#include <mfapi.h>

#include <algorithm>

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
                     REFERENCE_TIME endReference, IMFSample** sample)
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
    REFERENCE_TIME timeReference = startReference + block.SampleStart;
    REFERENCE_TIME stopReference = startReference + block.SampleStop;
    if (endReference >= 0) {
        // DUMB steps its position by a rounded fraction of a module time unit
        // per frame, so the frames' clock drifts from the module's by a few
        // parts in a million (2.7 ms in 8 minutes at 48000 Hz): no sample
        // goes past the duration announced.
        stopReference = std::min(stopReference, endReference);
        timeReference = std::min(timeReference, stopReference);
    }
    ComPtr<IMFSample> created;
    hr = MFCreateSample(created.Receive());
    if (SUCCEEDED(hr)) {
        hr = created->AddBuffer(buffer.Get());
    }
    if (SUCCEEDED(hr)) {
        hr = created->SetSampleTime(timeReference);
    }
    if (SUCCEEDED(hr)) {
        hr = created->SetSampleDuration(stopReference - timeReference);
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
