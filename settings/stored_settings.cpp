#include "stored_settings.h"

#include "registry_key.h"
#include "settings_key_path.h"

#include <windows.h>

namespace {

// True when the value exists and is not a four-byte REG_DWORD.
bool StoredInAnotherForm(HKEY key, const char* name)
{
    DWORD type = REG_NONE;
    DWORD sizeBytes = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &sizeBytes) != ERROR_SUCCESS) {
        return false;
    }
    return type != REG_DWORD || sizeBytes != sizeof(DWORD);
}

} // namespace

StoredSettings ReadStoredSettings()
{
    StoredSettings stored;
    FilterSettings loaded;
    LoadSettings(loaded);
    stored.inForce = loaded;
    BoundSettings(stored.inForce);

    RegistryKey key;
    const bool keyOpened =
        RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
    for (const SettingsValue& value : kSettingsValues) {
        const bool otherForm = keyOpened && StoredInAnotherForm(key.Get(), value.name);
        if (otherForm || loaded.*value.field != stored.inForce.*value.field) {
            stored.corrected.push_back(&value);
        }
    }
    return stored;
}
