// Reading and clearing registry entries as the tests see them, with the ANSI
// functions that registration writes with.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct RegistryData {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;

    bool operator==(const RegistryData& other) const { return type == other.type && bytes == other.bytes; }
};

// For GoogleTest's messages: the type and the bytes, as text where they are printable.
void PrintTo(const RegistryData& data, std::ostream* out);

// Empty when the key or the value is missing. A null name reads the default value.
// `view` may name a registry view of 64-bit Windows (KEY_WOW64_64KEY or
// KEY_WOW64_32KEY); 0 is the caller's own.
std::optional<RegistryData> ReadRegistryValue(HKEY root, const std::string& path, const char* name,
                                              REGSAM view = 0);
bool RegistryKeyExists(HKEY root, const std::string& path, REGSAM view = 0);
// Deletes the key with all its subkeys; a missing key is fine.
void DeleteRegistryTree(HKEY root, const std::string& path);
void CreateRegistryKey(HKEY root, const std::string& path);
void WriteRegistryString(HKEY root, const std::string& path, const char* name, const std::string& text);
// The number of values the key holds; 0 when it is missing.
DWORD CountRegistryValues(HKEY root, const std::string& path);

// A REG_SZ as registration writes it: the text and its terminating zero.
RegistryData StringData(const std::string& text);
RegistryData DwordData(DWORD value);

// Every value below a key, by "subkey path\value name": for comparing whole trees.
using RegistrySnapshot = std::map<std::string, RegistryData>;
RegistrySnapshot SnapshotRegistryTree(HKEY root, const std::string& path);
