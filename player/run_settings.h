// The filter's settings for one run of the player. The filter reads its nine
// values from the current user's settings key when it is made and writes them
// back when it is destroyed; the player writes the run's values before it
// makes the filter and, once the filter is gone, puts back exactly what the
// user had (values of other types included, and missing values and a missing
// key as missing), whether the run ended, failed or was interrupted.
#pragma once

#include "filter_settings.h"
#include "player_options.h"

#include <windows.h>

#include <string>
#include <vector>

class RunSettings {
public:
    // Keeps the user's values and writes `settings` over them. Nothing is
    // written or put back when `settings` is empty.
    explicit RunSettings(const std::vector<SettingForRun>& settings);
    // Puts the user's values back.
    ~RunSettings();
    RunSettings(const RunSettings&) = delete;
    RunSettings& operator=(const RunSettings&) = delete;

    // S_OK, or why the run's values could not be written (nothing of them
    // is left in the key then).
    HRESULT Result() const { return result_; }

private:
    bool active_ = false;
    SettingsKeySnapshot snapshot_;
    HRESULT result_ = S_OK;
};

// The settings a filter made now would play with: the key's values over the
// defaults, brought into their ranges as the filter brings them.
FilterSettings SettingsInForce();

// The settings as lines "  SampleRate         44100", one per value.
std::wstring SettingsText(const FilterSettings& settings);
