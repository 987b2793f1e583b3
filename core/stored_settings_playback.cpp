/*
 * Reads the settings before the base constructor runs and saves them in the destructor body, while
 * the base still exists.
 */
#include "stored_settings_playback.h"

namespace {

FilterSettings StoredSettings()
{
    FilterSettings settings;
    LoadSettings(settings);
    return settings;
}

} // namespace

StoredSettingsPlayback::StoredSettingsPlayback() : PlaybackState(StoredSettings()) {}

StoredSettingsPlayback::~StoredSettingsPlayback()
{
    // Ignored on purpose: see the header.
    SaveSettings(ShutdownPlayback());
}
