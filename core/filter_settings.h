// The nine playback options each pin and media source reads from the current
// user's registry when it is created and writes back when it is destroyed.
#pragma once

#include <cstdint>

// Each option is a REG_DWORD under the settings key, named as its field
// ("8Bit" for EightBit). The switches (InitialRunthrough .. EightBit) count
// any nonzero value as on and are kept as stored, never normalised to 1.
struct FilterSettings {
    std::int32_t SampleRate = 44100;    // frames per second
    std::int32_t ItMaxToMix = 256;      // voices DUMB mixes at once, 1..256
    std::int32_t Volume = 100;          // percent; 100 is unity gain
    std::int32_t ResamplingQuality = 2; // 0 none, 1 linear, 2 cubic
    std::int32_t BufferSize = 4096;     // the least frames per block (block_frames.h)
    std::int32_t InitialRunthrough = 1; // nonzero: measure the length at load (full loaders)
    std::int32_t LoopedPlayback = 0;    // nonzero: play on through the module's loops
    std::int32_t Mono = 0;              // nonzero: one channel, else two
    std::int32_t EightBit = 0;          // nonzero: 8-bit unsigned samples, else 16-bit signed
};

// Each field's registry value, in the order they are read and written.
struct SettingsValue {
    const char* name;
    std::int32_t FilterSettings::*field;
};

inline constexpr SettingsValue kSettingsValues[] = {
    {"SampleRate", &FilterSettings::SampleRate},
    {"ItMaxToMix", &FilterSettings::ItMaxToMix},
    {"Volume", &FilterSettings::Volume},
    {"ResamplingQuality", &FilterSettings::ResamplingQuality},
    {"BufferSize", &FilterSettings::BufferSize},
    {"InitialRunthrough", &FilterSettings::InitialRunthrough},
    {"LoopedPlayback", &FilterSettings::LoopedPlayback},
    {"Mono", &FilterSettings::Mono},
    {"8Bit", &FilterSettings::EightBit},
};

// Fills `settings` from the key. A missing key leaves every field as it was;
// a missing value, or one whose data is not exactly four bytes, leaves its
// field as it was. The value's registry type is not examined.
void LoadSettings(FilterSettings& settings);

// Writes all nine values, creating the key when needed. Failures are not
// reported: there is nobody to tell when a pin or source is destroyed.
void SaveSettings(const FilterSettings& settings);
