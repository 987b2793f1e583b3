// What the settings key holds, read as a filter made now would read it.
#pragma once

#include "filter_settings.h"

#include <vector>

struct StoredSettings {
    // The values a filter made now plays with: the key's over the defaults,
    // brought into the filter's ranges.
    FilterSettings inForce;
    // The stored values a filter does not take as they are (not a four-byte
    // REG_DWORD, or out of the filter's ranges), in the table's order:
    // saving replaces each with its value in `inForce`.
    std::vector<const SettingsValue*> corrected;
};

StoredSettings ReadStoredSettings();
