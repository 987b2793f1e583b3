#include "apply_settings.h"

#include <dumb.h>

namespace {

constexpr double kModuleUnitsPerSecond = 65536.0;
// The single-precision 0.01, widened: 100 percent then gives exactly 1.0f.
constexpr double kVolumePerPercent = 0.01f;

// DUMB's own names for the qualities the table offers.
static_assert(SettingsValueOf(&FilterSettings::ResamplingQuality).lowest == DUMB_RQ_ALIASING);
static_assert(SettingsValueOf(&FilterSettings::ResamplingQuality).highest == DUMB_RQ_CUBIC);

} // namespace

DerivedSettings ApplySettings(FilterSettings& settings)
{
    BoundSettings(settings);
    DerivedSettings derived;
    derived.Delta = static_cast<float>(kModuleUnitsPerSecond / settings.SampleRate);
    dumb_it_max_to_mix = settings.ItMaxToMix;
    derived.VolumeFactor = static_cast<float>(settings.Volume * kVolumePerPercent);
    dumb_resampling_quality = settings.ResamplingQuality;
    derived.Channels = settings.Mono != 0 ? 1 : 2;
    derived.Bits = settings.EightBit != 0 ? 8 : 16;
    return derived;
}
