/*
 * Opens or creates a key, sets one string value and closes the key, each step running only if the
 * one before succeeded.
 */
#include "registry_values.h"

#include "registry_key.h"

#include <cstring>

LONG WriteStringValue(HKEY root, const char* keyPath, const char* name, const char* text)
{
    RegistryKey key;
    LONG error = RegCreateKeyExA(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                                 key.Receive(), nullptr);
    if (error == ERROR_SUCCESS) {
        // The byte count includes the terminating zero: "abc" is stored as 4 bytes.
        error = RegSetValueExA(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                               static_cast<DWORD>(std::strlen(text) + 1));
    }
    if (error == ERROR_SUCCESS) {
        error = key.Close();
    }
    return error;
}
