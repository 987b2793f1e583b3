// The nine playback options each pin and media source reads from the current
// user's registry when it is created and writes back when it is destroyed,
// their table, and the one room that opens their registry key: every read
// and write of it, the filter's, the settings window's and the player's,
// goes through the functions below.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// Each field's registry value, in the order they are read and written, with
// the values a user may choose for it (the player's options and the settings
// window offer these; the filter itself bounds only the sample rate, the
// voices and the quality, see BoundSettings). A switch offers 0 and 1, though
// the filter takes any nonzero value as on.
struct SettingsValue {
    const char* name;
    std::int32_t FilterSettings::*field;
    std::int32_t lowest;
    std::int32_t highest;
};

inline constexpr SettingsValue kSettingsValues[] = {
    {"SampleRate", &FilterSettings::SampleRate, 1000, 768000},
    {"ItMaxToMix", &FilterSettings::ItMaxToMix, 1, 256},
    {"Volume", &FilterSettings::Volume, 0, 800},
    {"ResamplingQuality", &FilterSettings::ResamplingQuality, 0, 2},
    {"BufferSize", &FilterSettings::BufferSize, 1, 1048576},
    {"InitialRunthrough", &FilterSettings::InitialRunthrough, 0, 1},
    {"LoopedPlayback", &FilterSettings::LoopedPlayback, 0, 1},
    {"Mono", &FilterSettings::Mono, 0, 1},
    {"8Bit", &FilterSettings::EightBit, 0, 1},
};

// The table's entry for `field`.
constexpr const SettingsValue& SettingsValueOf(std::int32_t FilterSettings::*field)
{
    for (const SettingsValue& value : kSettingsValues) {
        if (value.field == field) {
            return value;
        }
    }
    return kSettingsValues[0]; // not reached: every field has its entry
}

// Brings `settings` into the ranges the filter plays with: a SampleRate
// below 3 (0, negative, or too slow for DUMB's arithmetic) becomes the
// default 44100, one above the table's highest becomes that; ItMaxToMix and
// ResamplingQuality are held to the table's ranges. The other fields are used
// as stored. ApplySettings does this first; the player and the settings
// window use it to show what a filter would play with.
void BoundSettings(FilterSettings& settings);

constexpr std::size_t kSettingsValueCount = std::size(kSettingsValues);

// How the key held one of the nine values when it was read.
struct StoredValueReading {
    bool present = false;  // the key has a value of this name
    DWORD type = REG_NONE; // its registry type, when present
    DWORD sizeBytes = 0;   // the size of its data, when present
    bool taken = false;    // its data became the field (see ReadSettings)
};

// What one reading of the key found: the settings it gives, and how each
// value was stored, in the table's order.
struct SettingsReading {
    bool keyOpened = false;
    FilterSettings values;
    std::array<StoredValueReading, kSettingsValueCount> stored{};
};

// Reads the key over `values`: a value whose data is exactly four bytes is
// taken as a little-endian 32-bit integer, whatever its registry type but a
// text's (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ); a missing value, a text, one
// of another size, or a missing key leaves its field as it was. The key is
// opened once, for reading.
SettingsReading ReadSettings(const FilterSettings& values);

// Fills `settings` from the key, as ReadSettings does.
void LoadSettings(FilterSettings& settings);

// Writes all nine values as REG_DWORDs, creating the key when needed.
// ERROR_SUCCESS, or the first failure (the key's, or a value's, after all
// nine were tried). A pin or source ignores it: there is nobody to tell when
// it is destroyed; the settings window reports it.
LONG SaveSettings(const FilterSettings& settings);

// The key's nine values exactly as stored (any type, any size): what the
// player copies of a user's settings for a run of its own.
struct SettingsKeySnapshot {
    struct Value {
        bool present = false;
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
    };
    bool keyExisted = false;
    std::array<Value, kSettingsValueCount> values{}; // in the table's order
};
SettingsKeySnapshot TakeSettingsKeySnapshot();

// One value to write: its registry name (the table's) and the number.
struct SettingsValueToWrite {
    const char* name;
    std::int32_t value;
};

// Makes, below `root`, a volatile copy of the settings key: `snapshot`'s
// values exactly as they were, then `overrides` as REG_DWORDs over them; no
// key when the snapshot had none and nothing is to be overridden. For a host
// that maps HKEY_CURRENT_USER onto `root` (RegOverridePredefKey), so that the
// filters and media sources it makes read and write the copy and the user's
// own key stays as it is. ERROR_SUCCESS, or the first failure.
LONG WriteSettingsKeyCopy(HKEY root, const SettingsKeySnapshot& snapshot,
                          const std::vector<SettingsValueToWrite>& overrides);
