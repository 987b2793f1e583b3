/*
 * Renders the next block of PCM and stamps it with two times: media time from the renderer's own
 * position, sample time from the running count of frames delivered.
 */
#include "playback_state.h"

#include <dumb.h>

#include <algorithm>
#include <cassert>

std::int32_t PlaybackState::RenderBlock(void* buffer, std::int32_t capacityBytes, RenderedBlock& block)
{
    assert(Lock.IsHeldByCurrentThread());
    // With 16-bit stereo a frame is 4 bytes, so 4098 bytes ask for 1024 frames and the last 2
    // bytes stay unused.
    const std::int32_t framesAsked = std::min(capacityBytes / BlockAlign(), kMostFramesPerBlock);
    // Nothing to render into: DUMB would be asked for no frames, or for a
    // negative count it would try to allocate.
    if (buffer == nullptr || framesAsked <= 0) {
        return 0;
    }
    // Must be read before duh_render, which moves the renderer on.
    const REFERENCE_TIME mediaStart = ModuleToReference(ModulePosition());
    const int unsignedOutput = Bits == 8 ? 1 : 0;
    const std::int32_t framesRendered =
        duh_render(Renderer.get(), Bits, unsignedOutput, VolumeFactor, Delta, framesAsked, buffer);
    if (framesRendered <= 0) {
        return 0;
    }
    block.MediaStart = mediaStart;
    block.MediaStop = ModuleToReference(ModulePosition());
    block.Bytes = framesRendered * BlockAlign();
    block.SampleStart = SamplesToReference(SamplesDelivered);
    SamplesDelivered += framesRendered;
    block.SampleStop = SamplesToReference(SamplesDelivered);
    block.Discontinuity = Discontinuity != 0;
    // Cleared only once a block was rendered, so an empty render keeps the mark for the next one.
    Discontinuity = 0;
    return framesRendered;
}
