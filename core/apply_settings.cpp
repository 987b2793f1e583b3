#include "apply_settings.h"

#include <dumb.h>

namespace {

constexpr std::int32_t kDefaultSampleRate = FilterSettings{}.SampleRate;
constexpr std::int32_t kLowestPlayableSampleRate = 3;
constexpr std::int32_t kHighestSampleRate = 768000;
constexpr std::int32_t kFewestVoices = 1;
constexpr std::int32_t kMostVoices = 256;
constexpr std::int32_t kLowestQuality = DUMB_RQ_ALIASING;
constexpr std::int32_t kHighestQuality = DUMB_RQ_CUBIC;
constexpr double kModuleUnitsPerSecond = 65536.0;
// The single-precision 0.01, widened: 100 percent then gives exactly 1.0f.
constexpr double kVolumePerPercent = 0.01f;

std::int32_t Bounded(std::int32_t value, std::int32_t lowest, std::int32_t highest)
{
    if (value > highest) {
        return highest;
    }
    if (value < lowest) {
        return lowest;
    }
    return value;
}

} // namespace

DerivedSettings ApplySettings(FilterSettings& settings)
{
    // A rate of 0 or below would divide sample times by zero; at 1 or 2 Hz a
    // frame spans more module time than DUMB's 32-bit fixed-point step holds.
    if (settings.SampleRate < kLowestPlayableSampleRate) {
        settings.SampleRate = kDefaultSampleRate;
    }
    // 768 kHz is the fastest rate audio hardware runs at. Far above it DUMB's
    // fixed-point arithmetic fails (near 2^30 Hz a frame's step is 1/65536 of
    // a source frame and a tick's frames pass 32 bits), and the format's byte
    // rate wraps.
    if (settings.SampleRate > kHighestSampleRate) {
        settings.SampleRate = kHighestSampleRate;
    }
    DerivedSettings derived;
    derived.Delta = static_cast<float>(kModuleUnitsPerSecond / settings.SampleRate);

    settings.ItMaxToMix = Bounded(settings.ItMaxToMix, kFewestVoices, kMostVoices);
    dumb_it_max_to_mix = settings.ItMaxToMix;

    derived.VolumeFactor = static_cast<float>(settings.Volume * kVolumePerPercent);

    settings.ResamplingQuality = Bounded(settings.ResamplingQuality, kLowestQuality, kHighestQuality);
    dumb_resampling_quality = settings.ResamplingQuality;

    derived.Channels = settings.Mono != 0 ? 1 : 2;
    derived.Bits = settings.EightBit != 0 ? 8 : 16;
    return derived;
}
