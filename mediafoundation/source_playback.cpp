#include "source_playback.h"

#include "block_frames.h"
#include "module_sample.h"
#include "pcm_format.h"
#include "pcm_media_type.h"

#include <mferror.h>

#include <algorithm>

HRESULT SourcePlayback::Load(const std::vector<std::uint8_t>& module)
{
    if (!playback_.LoadModuleFromMemory(module.data(), module.size())) {
        return MF_E_UNSUPPORTED_BYTESTREAM_TYPE;
    }
    // A text the module lacks, or one that cannot be converted, is an empty
    // one here: the source plays without it.
    title_ = playback_.TitleText();
    songMessage_ = playback_.SongMessageText();
    // A module DUMB finds no song in still plays as one.
    const std::size_t songs = playback_.Songs().size();
    songCount_ = songs == 0 ? 1 : static_cast<UINT32>(songs);
    return S_OK;
}

HRESULT SourcePlayback::CreateMediaType(IMFMediaType** type) const
{
    return CreatePcmMediaType(PcmWaveFormat(playback_), type);
}

void SourcePlayback::RestartAt(REFERENCE_TIME positionReference)
{
    // The samples count from the position asked for; the module restarts at
    // the module time nearest to it, handed to the core in its media time
    // (times 152), which gives that module time back exactly.
    const std::int32_t positionModule =
        time_base::PlayReferenceToModule(std::max<REFERENCE_TIME>(positionReference, 0));
    playback_.RestartAt(time_base::ModuleToReference(positionModule));
    startReference_ = positionReference;
    ForgetRenderedAhead();
}

REFERENCE_TIME SourcePlayback::EndReference() const
{
    return playback_.SettingsInForce().LoopedPlayback != 0 ? -1 : DurationReference();
}

REFERENCE_TIME SourcePlayback::NextSampleTime()
{
    REFERENCE_TIME time = startReference_ + playback_.SamplesToReference(playback_.FramesDelivered());
    const REFERENCE_TIME endReference = EndReference();
    if (endReference >= 0) {
        time = std::min(time, endReference);
    }
    if (renderedAhead_) {
        renderedAhead_->GetSampleTime(&time);
    }
    return time;
}

void SourcePlayback::ForgetRenderedAhead()
{
    renderedAhead_.Reset();
    endRenderedAhead_ = false;
}

HRESULT SourcePlayback::TakeNextSample(IMFSample** sample)
{
    *sample = nullptr;
    if (renderedAhead_) {
        *sample = renderedAhead_.Detach();
        return S_OK;
    }
    if (endRenderedAhead_) {
        return S_FALSE;
    }
    return RenderSample(playback_, FramesPerSample(), startReference_, EndReference(), sample);
}

void SourcePlayback::RenderAhead()
{
    ComPtr<IMFSample> sample;
    const HRESULT hr =
        RenderSample(playback_, FramesPerSample(), startReference_, EndReference(), sample.Receive());
    if (hr == S_OK) {
        renderedAhead_ = std::move(sample);
    } else {
        endRenderedAhead_ = hr == S_FALSE;
    }
}

std::int32_t SourcePlayback::FramesPerSample() const
{
    // The stream's requests carry no size.
    constexpr std::int64_t kNothingAsked = 0;
    const std::int64_t frames =
        block_frames::FramesPerBlock(playback_.SettingsInForce().BufferSize, kNothingAsked);
    // At most half a second: renderers hold about a second, and Wine 8's
    // media session loses a sample that its audio converter returns in
    // two parts, after which playback stalls for good.
    const std::int64_t mostFrames = std::max<std::int64_t>(1, playback_.SettingsInForce().SampleRate / 2);
    return static_cast<std::int32_t>(std::min<std::int64_t>(frames, mostFrames));
}
