#include "filter_settings.h"

#include "registry_key.h"
#include "settings_key_path.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr DWORD kValueBytes = 4;

} // namespace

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

void SaveSettings(const FilterSettings& settings)
{
    RegistryKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, key.Receive(), nullptr) != ERROR_SUCCESS) {
        return;
    }
    for (const SettingsValue& value : kSettingsValues) {
        const DWORD stored = static_cast<DWORD>(settings.*value.field);
        // Ignored on purpose: a value that cannot be written keeps what the
        // key held before, and the next pin or source reads that.
        RegSetValueExA(key.Get(), value.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored),
                       kValueBytes);
    }
}
