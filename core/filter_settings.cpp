#include "filter_settings.h"

#include "registry_key.h"
#include "settings_key_path.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr DWORD kValueBytes = 4;
constexpr std::int32_t kLowestPlayableSampleRate = 3;

std::int32_t Bounded(std::int32_t value, const SettingsValue& bounds)
{
    if (value > bounds.highest) {
        return bounds.highest;
    }
    if (value < bounds.lowest) {
        return bounds.lowest;
    }
    return value;
}

} // namespace

void BoundSettings(FilterSettings& settings)
{
    // A rate of 0 or below would divide sample times by zero; at 1 or 2 Hz a
    // frame spans more module time than DUMB's 32-bit fixed-point step holds.
    if (settings.SampleRate < kLowestPlayableSampleRate) {
        settings.SampleRate = FilterSettings{}.SampleRate;
    }
    // 768 kHz is the fastest rate audio hardware runs at. Far above it DUMB's
    // fixed-point arithmetic fails (near 2^30 Hz a frame's step is 1/65536 of
    // a source frame and a tick's frames pass 32 bits), and the format's byte
    // rate wraps.
    const std::int32_t highestSampleRate = SettingsValueOf(&FilterSettings::SampleRate).highest;
    if (settings.SampleRate > highestSampleRate) {
        settings.SampleRate = highestSampleRate;
    }
    settings.ItMaxToMix = Bounded(settings.ItMaxToMix, SettingsValueOf(&FilterSettings::ItMaxToMix));
    settings.ResamplingQuality =
        Bounded(settings.ResamplingQuality, SettingsValueOf(&FilterSettings::ResamplingQuality));
}

void LoadSettings(FilterSettings& settings)
{
    RegistryKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) {
        return;
    }
    for (const SettingsValue& value : kSettingsValues) {
        // A separate buffer: a value of another size must not leave part of
        // its data in the field.
        BYTE data[kValueBytes] = {};
        DWORD sizeBytes = kValueBytes;
        const LONG result = RegQueryValueExA(key.Get(), value.name, nullptr, nullptr, data, &sizeBytes);
        if (result == ERROR_SUCCESS && sizeBytes == kValueBytes) {
            std::int32_t stored = 0;
            std::memcpy(&stored, data, sizeof stored);
            settings.*value.field = stored;
        }
    }
}

LONG SaveSettings(const FilterSettings& settings)
{
    RegistryKey key;
    const LONG opened = RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr,
                                        REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.Receive(), nullptr);
    if (opened != ERROR_SUCCESS) {
        return opened;
    }
    LONG firstFailure = ERROR_SUCCESS;
    for (const SettingsValue& value : kSettingsValues) {
        const DWORD stored = static_cast<DWORD>(settings.*value.field);
        // A value that cannot be written keeps what the key held before; the
        // others are still written.
        const LONG written = RegSetValueExA(key.Get(), value.name, 0, REG_DWORD,
                                            reinterpret_cast<const BYTE*>(&stored), kValueBytes);
        if (firstFailure == ERROR_SUCCESS) {
            firstFailure = written;
        }
    }
    return firstFailure;
}
