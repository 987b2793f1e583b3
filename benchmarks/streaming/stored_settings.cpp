/*
 * Keeps a copy of a registry key's values in memory for the object's lifetime. The constructor
 * reads them into saved_ and deletes the key; the destructor deletes what Write left there and, if
 * the key existed before, creates it again and writes the saved values back. Write and Clear are
 * static and touch the registry alone, not the copy.
 */
#include "stored_settings.h"

#include <registry_key.h>
#include <settings_key_path.h>

StoredSettings::StoredSettings()
{
    RegistryKey key;
    existed_ =
        RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
    for (DWORD index = 0; existed_; ++index) {
        char name[256];
        // In: the buffer's size, with room for the null. Out: the name's length without it, so it
        // is set anew on each pass.
        DWORD nameLength = sizeof name;
        BYTE data[1024];
        DWORD dataBytes = sizeof data;
        Value value;
        if (RegEnumValueA(key.Get(), index, name, &nameLength, nullptr, &value.type, data, &dataBytes) !=
            ERROR_SUCCESS) {
            break;
        }
        value.data.assign(data, data + dataBytes);
        saved_.emplace_back(std::string(name, nameLength), value);
    }
    // Closed before Clear, since a deleted key lingers until its last handle closes.
    key.Close();
    Clear();
}

StoredSettings::~StoredSettings()
{
    Clear();
    if (!existed_) {
        return;
    }
    RegistryKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, key.Receive(),
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    for (const auto& [name, value] : saved_) {
        RegSetValueExA(key.Get(), name.c_str(), 0, value.type, value.data.data(),
                       static_cast<DWORD>(value.data.size()));
    }
}

void StoredSettings::Write(const char* name, DWORD value)
{
    RegistryKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, key.Receive(),
                        nullptr) == ERROR_SUCCESS) {
        RegSetValueExA(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
}

void StoredSettings::Clear()
{
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKeyPath);
}
