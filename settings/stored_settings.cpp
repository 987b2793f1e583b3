#include "stored_settings.h"

#include <windows.h>

#include <cstddef>

StoredSettings ReadStoredSettings()
{
    StoredSettings stored;
    const SettingsReading reading = ReadSettings(FilterSettings());
    stored.inForce = reading.values;
    BoundSettings(stored.inForce);
    for (std::size_t i = 0; i < kSettingsValueCount; ++i) {
        const SettingsValue& value = kSettingsValues[i];
        const StoredValueReading& found = reading.stored[i];
        // Present, but not a four-byte REG_DWORD.
        const bool otherForm = found.present && (found.type != REG_DWORD || found.sizeBytes != sizeof(DWORD));
        if (otherForm || reading.values.*value.field != stored.inForce.*value.field) {
            stored.corrected.push_back(&value);
        }
    }
    return stored;
}
