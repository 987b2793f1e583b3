#include "run_settings.h"

#include <algorithm>

namespace {

constexpr std::size_t kNameColumnCharacters = 18;

} // namespace

RunSettings::RunSettings(const std::vector<SettingForRun>& settings)
{
    if (settings.empty()) {
        return;
    }
    snapshot_ = TakeSettingsKeySnapshot();
    active_ = true;
    std::vector<SettingsValueToWrite> values;
    for (const SettingForRun& setting : settings) {
        values.push_back(SettingsValueToWrite{setting.valueName, setting.value});
    }
    const LONG result = WriteSettingsValues(values);
    if (result != ERROR_SUCCESS) {
        result_ = HRESULT_FROM_WIN32(static_cast<DWORD>(result));
        RestoreSettingsKey(snapshot_);
        active_ = false;
    }
}

RunSettings::~RunSettings()
{
    if (active_) {
        RestoreSettingsKey(snapshot_);
    }
}

FilterSettings SettingsInForce()
{
    FilterSettings settings = ReadSettings(FilterSettings()).values;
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
