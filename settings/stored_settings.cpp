/*
 * Sorts each value of the settings key by how it was found, keeps its number or else the default,
 * then bounds a copy, so a stored number and the one in force can differ.
 */
#include "stored_settings.h"

#include <windows.h>

#include <cstddef>

namespace {

StoredForm FormOf(const StoredValueReading& found)
{
    if (!found.present) {
        return StoredForm::Missing;
    }
    // Text is tested before the taken flag, so a text counts as Text whatever its size.
    if (found.type == REG_SZ || found.type == REG_EXPAND_SZ || found.type == REG_MULTI_SZ) {
        return StoredForm::Text;
    }
    return found.taken ? StoredForm::Number : StoredForm::OtherData;
}

} // namespace

StoredSettings ReadStoredSettings()
{
    StoredSettings read;
    const SettingsReading reading = ReadSettings(FilterSettings());
    const FilterSettings defaults;
    for (std::size_t i = 0; i < kSettingsValueCount; ++i) {
        const SettingsValue& value = kSettingsValues[i];
        read.forms[i] = FormOf(reading.stored[i]);
        read.stored.*value.field =
            read.forms[i] == StoredForm::Number ? reading.values.*value.field : defaults.*value.field;
    }
    read.inForce = read.stored;
    BoundSettings(read.inForce);
    return read;
}
