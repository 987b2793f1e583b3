// What the settings key holds, read as a filter made now would read it.
#pragma once

#include "filter_settings.h"

#include <array>
#include <cstdint>
#include <iterator>

// How one value was found in the key.
enum class StoredForm {
    Missing,   // no such value (or no key)
    Number,    // four bytes of another type than text: read as a number
    Text,      // a text (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ): not read
    OtherData, // data of another size: not read
};

struct StoredSettings {
    // The values a filter made now plays with: the key's over the defaults,
    // brought into the filter's ranges.
    FilterSettings inForce;
    // The numbers as they are stored, where a value's form is Number; the
    // default elsewhere.
    FilterSettings stored;
    // Each value's form, in the order of kSettingsValues.
    std::array<StoredForm, kSettingsValueCount> forms = {};
};

StoredSettings ReadStoredSettings();
