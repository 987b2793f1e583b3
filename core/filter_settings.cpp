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

// Reads the value `name` through a four-byte buffer, as the filter reads its
// settings: `*stored` gets the data when it is exactly four bytes long and
// not a text.
StoredValueReading ReadValue(HKEY key, const char* name, std::int32_t& stored)
{
    StoredValueReading reading;
    // A separate buffer: a value of another size must not leave part of its
    // data in the field.
    BYTE data[kValueBytes] = {};
    DWORD sizeBytes = kValueBytes;
    const LONG result = RegQueryValueExA(key, name, nullptr, &reading.type, data, &sizeBytes);
    reading.present = result == ERROR_SUCCESS || result == ERROR_MORE_DATA;
    if (!reading.present) {
        reading.type = REG_NONE;
        return reading;
    }
    reading.sizeBytes = sizeBytes;
    // A text is never a number: "150" is four bytes with its terminator, and
    // read as one it would be a gain of 3,159,345 percent.
    const bool text = reading.type == REG_SZ || reading.type == REG_EXPAND_SZ || reading.type == REG_MULTI_SZ;
    reading.taken = !text && result == ERROR_SUCCESS && sizeBytes == kValueBytes;
    if (reading.taken) {
        std::memcpy(&stored, data, sizeof stored);
    }
    return reading;
}

// The value `name` as stored, whatever its type and size.
SettingsKeySnapshot::Value ReadWholeValue(HKEY key, const char* name)
{
    SettingsKeySnapshot::Value whole;
    DWORD sizeBytes = 0;
    if (RegQueryValueExA(key, name, nullptr, &whole.type, nullptr, &sizeBytes) != ERROR_SUCCESS) {
        return whole;
    }
    whole.data.resize(sizeBytes);
    whole.present =
        RegQueryValueExA(key, name, nullptr, &whole.type, whole.data.empty() ? nullptr : whole.data.data(),
                         &sizeBytes) == ERROR_SUCCESS;
    whole.data.resize(sizeBytes);
    return whole;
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

SettingsReading ReadSettings(const FilterSettings& values)
{
    SettingsReading reading;
    reading.values = values;
    RegistryKey key;
    reading.keyOpened =
        RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
    if (!reading.keyOpened) {
        return reading;
    }
    for (std::size_t i = 0; i < kSettingsValueCount; ++i) {
        const SettingsValue& value = kSettingsValues[i];
        std::int32_t stored = 0;
        reading.stored[i] = ReadValue(key.Get(), value.name, stored);
        if (reading.stored[i].taken) {
            reading.values.*value.field = stored;
        }
    }
    return reading;
}

void LoadSettings(FilterSettings& settings)
{
    settings = ReadSettings(settings).values;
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

SettingsKeySnapshot TakeSettingsKeySnapshot()
{
    SettingsKeySnapshot snapshot;
    RegistryKey key;
    snapshot.keyExisted =
        RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
    if (!snapshot.keyExisted) {
        return snapshot;
    }
    for (std::size_t i = 0; i < kSettingsValueCount; ++i) {
        snapshot.values[i] = ReadWholeValue(key.Get(), kSettingsValues[i].name);
    }
    return snapshot;
}

LONG WriteSettingsKeyCopy(HKEY root, const SettingsKeySnapshot& snapshot,
                          const std::vector<SettingsValueToWrite>& overrides)
{
    if (!snapshot.keyExisted && overrides.empty()) {
        return ERROR_SUCCESS;
    }
    RegistryKey key;
    LONG result = RegCreateKeyExA(root, kSettingsKeyPath, 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE, nullptr,
                                  key.Receive(), nullptr);
    for (std::size_t i = 0; i < kSettingsValueCount && result == ERROR_SUCCESS; ++i) {
        const SettingsKeySnapshot::Value& value = snapshot.values[i];
        if (value.present) {
            result = RegSetValueExA(key.Get(), kSettingsValues[i].name, 0, value.type,
                                    value.data.empty() ? nullptr : value.data.data(),
                                    static_cast<DWORD>(value.data.size()));
        }
    }
    for (const SettingsValueToWrite& value : overrides) {
        if (result != ERROR_SUCCESS) {
            break;
        }
        const DWORD data = static_cast<DWORD>(value.value);
        result = RegSetValueExA(key.Get(), value.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                                kValueBytes);
    }
    return result;
}
