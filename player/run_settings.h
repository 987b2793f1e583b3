// The filter's settings for one run of the player, given to the filter and
// the media source without touching the user's own settings key: the player
// maps HKEY_CURRENT_USER, for its own process alone, onto a private volatile
// key that holds a copy of the user's values with the run's over them. The
// filter and the source read that copy when they are made and write their
// values back into it when they go; the copy goes with the run. A player that
// is killed leaves the user's key as it was (its copy, being volatile, is
// gone at the latest when the user logs off).
#pragma once

#include "filter_settings.h"
#include "player_options.h"
#include "registry_key.h"

#include <windows.h>

#include <string>
#include <vector>

class RunSettings {
public:
    // Makes the copy and maps HKEY_CURRENT_USER onto it; make it before
    // anything in the process opens HKEY_CURRENT_USER.
    explicit RunSettings(const std::vector<SettingForRun>& settings);
    // Ends the mapping and removes the copy. Destroy it after the filter and
    // the media source are gone (after MFShutdown).
    ~RunSettings();
    RunSettings(const RunSettings&) = delete;
    RunSettings& operator=(const RunSettings&) = delete;

    // S_OK, or why the run's settings could not be set up (the process then
    // sees the user's key, unchanged).
    HRESULT Result() const { return result_; }

private:
    void Remove();

    RegistryKey runs_; // the key that holds every running player's copy
    std::string name_; // this run's, below it
    RegistryKey root_; // what HKEY_CURRENT_USER stands for during the run
    std::vector<std::wstring> links_; // below it, to the user's own keys
    bool mapped_ = false;
    HRESULT result_ = S_OK;
};

// The settings a filter made now would play with: the key's values over the
// defaults, brought into their ranges as the filter brings them.
FilterSettings SettingsInForce();

// The settings as lines "  SampleRate         44100", one per value.
std::wstring SettingsText(const FilterSettings& settings);
