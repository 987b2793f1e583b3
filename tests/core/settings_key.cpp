/*
 * Sets the current user's settings key aside for the life of a sandbox object and lets tests write
 * and read it meanwhile. The constructor copies the values into memory and deletes the key; the
 * destructor deletes whatever the test left, then recreates the key and writes the copy back. The
 * other functions are static and keep no handle between calls, so they see the key as the registry
 * has it at that moment.
 */
#include "settings_key.h"

#include "registry_key.h"

#include <cstring>
#include <stdexcept>

namespace {

// Spelled out here rather than taken from the core: the tests check the name.
constexpr char kKeyPath[] = "Software\\Corvane\\Tralmo";

// A failed open gives an empty RegistryKey, so callers test IsOpen instead of an error code.
RegistryKey OpenKey(REGSAM access)
{
    RegistryKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, access, key.Receive()) != ERROR_SUCCESS) {
        return RegistryKey();
    }
    return key;
}

} // namespace

// Both members are filled before the body runs; deleting first would leave nothing to save.
SettingsKeySandbox::SettingsKeySandbox() : existed_(KeyExists()), saved_(ReadAllValues())
{
    DeleteKey();
}

SettingsKeySandbox::~SettingsKeySandbox()
{
    DeleteKey();
    // A key that was absent stays absent. One that existed without values still comes back,
    // because the create call below does not depend on saved_.
    if (!existed_) {
        return;
    }
    RegistryKey key;
    RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, key.Receive(), nullptr);
    for (const auto& [name, value] : saved_) {
        WriteValue(name, value);
    }
}

bool SettingsKeySandbox::KeyExists()
{
    return OpenKey(KEY_READ).IsOpen();
}

std::vector<std::pair<std::string, RegistryValue>> SettingsKeySandbox::ReadAllValues()
{
    std::vector<std::pair<std::string, RegistryValue>> values;
    RegistryKey key = OpenKey(KEY_READ);
    for (DWORD index = 0; key.IsOpen(); ++index) {
        char name[256];
        // Set again on each pass, because the call replaces the buffer size with the length of the
        // name it found, terminator not counted.
        DWORD nameLength = sizeof name;
        BYTE data[1024];
        DWORD dataBytes = sizeof data;
        RegistryValue value;
        if (RegEnumValueA(key.Get(), index, name, &nameLength, nullptr, &value.type, data, &dataBytes) !=
            ERROR_SUCCESS) {
            break;
        }
        value.data.assign(data, data + dataBytes);
        values.emplace_back(std::string(name, nameLength), value);
    }
    return values;
}

void SettingsKeySandbox::DeleteKey()
{
    // The results are ignored, so deleting a key that is already gone is no error.
    RegDeleteTreeA(HKEY_CURRENT_USER, kKeyPath);
    RegDeleteKeyA(HKEY_CURRENT_USER, kKeyPath);
}

void SettingsKeySandbox::WriteValue(const std::string& name, const RegistryValue& value)
{
    RegistryKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, key.Receive(),
                        nullptr) != ERROR_SUCCESS ||
        RegSetValueExA(key.Get(), name.c_str(), 0, value.type, value.data.data(),
                       static_cast<DWORD>(value.data.size())) != ERROR_SUCCESS) {
        throw std::runtime_error("cannot write settings value " + name);
    }
}

void SettingsKeySandbox::WriteDword(const std::string& name, DWORD value)
{
    RegistryValue stored{REG_DWORD, std::vector<BYTE>(sizeof value)};
    // Copies the number in memory order, low byte first: 80 is stored as 80, 0, 0, 0.
    std::memcpy(stored.data.data(), &value, sizeof value);
    WriteValue(name, stored);
}

std::optional<RegistryValue> SettingsKeySandbox::ReadValue(const std::string& name)
{
    RegistryKey key = OpenKey(KEY_READ);
    if (!key.IsOpen()) {
        return std::nullopt;
    }
    RegistryValue value;
    BYTE data[1024];
    DWORD dataBytes = sizeof data;
    if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, &value.type, data, &dataBytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.data.assign(data, data + dataBytes);
    return value;
}

std::optional<DWORD> SettingsKeySandbox::ReadDword(const std::string& name)
{
    const std::optional<RegistryValue> value = ReadValue(name);
    // The checks run left to right, so type and size are looked at only when there is a value, and
    // the copy below has exactly four bytes to read.
    if (!value || value->type != REG_DWORD || value->data.size() != sizeof(DWORD)) {
        return std::nullopt;
    }
    DWORD stored = 0;
    std::memcpy(&stored, value->data.data(), sizeof stored);
    return stored;
}
