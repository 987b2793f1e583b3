#include "run_settings.h"

#include "registry_key.h"
#include "settings_key_path.h"

#include <algorithm>

namespace {

constexpr std::size_t kNameColumnCharacters = 18;

} // namespace

RunSettings::RunSettings(const std::vector<SettingForRun>& settings)
{
    if (settings.empty()) {
        return;
    }
    RegistryKey key;
    keyExisted_ =
        RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
    for (const SettingsValue& value : kSettingsValues) {
        StoredValue stored;
        stored.name = value.name;
        DWORD sizeBytes = 0;
        if (keyExisted_ && RegQueryValueExA(key.Get(), value.name, nullptr, &stored.type, nullptr,
                                            &sizeBytes) == ERROR_SUCCESS) {
            stored.data.resize(sizeBytes);
            stored.present = RegQueryValueExA(key.Get(), value.name, nullptr, &stored.type,
                                              stored.data.empty() ? nullptr : stored.data.data(),
                                              &sizeBytes) == ERROR_SUCCESS;
            stored.data.resize(sizeBytes);
        }
        stored_.push_back(stored);
    }
    key.Close();
    active_ = true;

    LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_WRITE, nullptr, key.Receive(), nullptr);
    for (const SettingForRun& setting : settings) {
        if (result != ERROR_SUCCESS) {
            break;
        }
        const DWORD data = static_cast<DWORD>(setting.value);
        result = RegSetValueExA(key.Get(), setting.valueName, 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&data), sizeof(data));
    }
    if (result != ERROR_SUCCESS) {
        result_ = HRESULT_FROM_WIN32(static_cast<DWORD>(result));
        key.Close();
        PutBack();
        active_ = false;
    }
}

RunSettings::~RunSettings()
{
    if (active_) {
        PutBack();
    }
}

void RunSettings::PutBack()
{
    RegistryKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_READ | KEY_WRITE, key.Receive()) !=
        ERROR_SUCCESS) {
        return;
    }
    for (const StoredValue& stored : stored_) {
        if (stored.present) {
            RegSetValueExA(key.Get(), stored.name, 0, stored.type,
                           stored.data.empty() ? nullptr : stored.data.data(),
                           static_cast<DWORD>(stored.data.size()));
        } else {
            RegDeleteValueA(key.Get(), stored.name);
        }
    }
    DWORD subkeys = 0;
    DWORD values = 0;
    const bool empty = RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                        &values, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                       subkeys == 0 && values == 0;
    key.Close();
    // A key made for this run goes again, unless someone has filled it since.
    if (!keyExisted_ && empty) {
        RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKeyPath);
    }
}

FilterSettings SettingsInForce()
{
    FilterSettings settings;
    LoadSettings(settings);
    BoundSettings(settings);
    return settings;
}

std::wstring SettingsText(const FilterSettings& settings)
{
    std::wstring text;
    for (const SettingsValue& value : kSettingsValues) {
        std::wstring name(value.name, value.name + std::char_traits<char>::length(value.name));
        name.resize(std::max<std::size_t>(name.size(), kNameColumnCharacters), L' ');
        text += L"  " + name + L" " + std::to_wstring(settings.*value.field) + L"\n";
    }
    return text;
}
