// The settings key as tests see it: set aside on construction (so each test
// starts without it) and put back as it was on destruction. Tests that use
// it run under the settings_registry lock.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

class SettingsKeySandbox {
public:
    SettingsKeySandbox();
    ~SettingsKeySandbox();
    SettingsKeySandbox(const SettingsKeySandbox&) = delete;
    SettingsKeySandbox& operator=(const SettingsKeySandbox&) = delete;

    static bool KeyExists();
    // Every value of the key by name, in the registry's order; empty also
    // when the key is missing (KeyExists tells the two apart).
    static std::vector<std::pair<std::string, RegistryValue>> ReadAllValues();
    static void DeleteKey();
    static void WriteValue(const std::string& name, const RegistryValue& value);
    static void WriteDword(const std::string& name, DWORD value);
    // Empty when the key or the value is missing.
    static std::optional<RegistryValue> ReadValue(const std::string& name);
    // Empty also when the value is not a REG_DWORD of four bytes.
    static std::optional<DWORD> ReadDword(const std::string& name);

private:
    bool existed_ = false;
    std::vector<std::pair<std::string, RegistryValue>> saved_;
};
