#include "apply_settings.h"

#include <dumb.h>

namespace {

constexpr std::int32_t kDefaultSampleRate = FilterSettings{}.SampleRate;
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
    // A rate of 0 or below cannot be played and would divide sample times
    // by zero.
    if (settings.SampleRate <= 0) {
        settings.SampleRate = kDefaultSampleRate;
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
