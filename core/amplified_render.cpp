/*
 * Renders a block in three steps: DUMB mixes into a temporary buffer, each mixed value is
 * multiplied by the extra gain in floating point, and Clipped rounds, clips and narrows it to 16
 * or 8 bits.
 */
#include "amplified_render.h"

#include <dumb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

struct SampleBufferDestroyer {
    void operator()(sample_t** samples) const { destroy_sample_buffer(samples); }
};

// DUMB's mix holds full scale at 2^23; the output keeps its top bits,
// rounded, as duh_render's conversion does.
template <typename Output>
Output Clipped(std::int64_t mixed, int shift, std::int64_t lowest, std::int64_t highest, int signFlip)
{
    // Adding half a step before the shift rounds to nearest. At shift 8 a mix of 8388607 becomes
    // 32768, which the clamp then holds at 32767.
    const std::int64_t rounded = (mixed + (std::int64_t{1} << (shift - 1))) >> shift;
    // A flip of 0x80 moves -128..127 to 0..255, so that silence, 0, becomes 128.
    return static_cast<Output>(std::clamp(rounded, lowest, highest) ^ signFlip);
}

} // namespace

long RenderAmplified(DUH_SIGRENDERER* renderer, int bits, int unsignedOutput, float dumbVolume,
                     double extraGain, float delta, long frames, void* buffer)
{
    if (renderer == nullptr || frames <= 0) {
        return 0;
    }
    const int channels = duh_sigrenderer_get_n_channels(renderer);
    const std::unique_ptr<sample_t*, SampleBufferDestroyer> mix(allocate_sample_buffer(channels, frames));
    if (!mix) {
        return 0;
    }
    // DUMB adds its voices to what the buffer holds, so it must start silent.
    dumb_silence(mix.get()[0], channels * frames);
    const long rendered = duh_sigrenderer_generate_samples(renderer, dumbVolume, delta, frames, mix.get());
    // Only what was rendered is converted; the rest of the caller's buffer stays as it was.
    const long values = rendered * channels;
    for (long n = 0; n < values; ++n) {
        // In 64 bits: the largest gain times a full mix stays far inside them.
        const std::int64_t mixed = static_cast<std::int64_t>(std::floor(mix.get()[0][n] * extraGain));
        if (bits == 16) {
            static_cast<std::int16_t*>(buffer)[n] = Clipped<std::int16_t>(mixed, 8, -32768, 32767, 0);
        } else {
            static_cast<std::uint8_t*>(buffer)[n] =
                Clipped<std::uint8_t>(mixed, 16, -128, 127, unsignedOutput != 0 ? 0x80 : 0);
        }
    }
    return rendered;
}
