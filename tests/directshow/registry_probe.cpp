/*
 * Wraps the ANSI registry functions in helpers with which tests set up, inspect, compare and clear
 * registry entries. OpenKey puts the opened handle into a RegistryKey, and the reading helpers
 * turn a failed open into a plain result: no value, false, zero or an empty snapshot.
 * SnapshotRegistryTree opens the top key and leaves the descent to AddTree, which fills one flat
 * map shared by the whole recursion. The writing and deleting helpers return nothing, so a caller
 * learns of a failure only by reading back.
 */
#include "registry_probe.h"

#include "registry_key.h"

namespace {

bool OpenKey(HKEY root, const std::string& path, REGSAM access, RegistryKey& key)
{
    return RegOpenKeyExA(root, path.c_str(), 0, access, key.Receive()) == ERROR_SUCCESS;
}

void AddTree(HKEY key, const std::string& prefix, RegistrySnapshot& snapshot)
{
    char name[16384];
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = sizeof(name);
        DWORD type = REG_NONE;
        DWORD dataBytes = 0;
        // A null data pointer asks for type and size alone. The loop ends on whatever error comes
        // first, normally the one for no more items.
        if (RegEnumValueA(key, index, name, &nameLength, nullptr, &type, nullptr, &dataBytes) !=
            ERROR_SUCCESS) {
            break;
        }
        RegistryData data;
        data.type = type;
        data.bytes.resize(dataBytes);
        // The first call replaced the length with that of the name, without its terminating zero,
        // so the full buffer size must be set again.
        nameLength = sizeof(name);
        RegEnumValueA(key, index, name, &nameLength, nullptr, &type, data.bytes.data(), &dataBytes);
        snapshot[prefix + "\\" + name] = data;
    }
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = sizeof(name);
        if (RegEnumKeyExA(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        RegistryKey subkey;
        if (OpenKey(key, name, KEY_READ, subkey)) {
            // A default value has an empty name and so shares this entry: under prefix P, key A
            // and its default value are both P\A\. Written before the recursion, the marker gives
            // way to the value instead of overwriting it.
            snapshot[prefix + "\\" + name + "\\"] = RegistryData(); // the key itself, values or not
            AddTree(subkey.Get(), prefix + "\\" + name, snapshot);
        }
    }
}

} // namespace

void PrintTo(const RegistryData& data, std::ostream* out)
{
    *out << "type " << data.type << ", " << data.bytes.size() << " bytes \"";
    // A REG_SZ holding Hi prints as Hi\x0, with its terminating zero visible.
    for (BYTE byte : data.bytes) {
        if (byte >= 0x20 && byte < 0x7F) {
            *out << static_cast<char>(byte);
        } else {
            *out << "\\x" << std::hex << static_cast<int>(byte) << std::dec;
        }
    }
    *out << "\"";
}

std::optional<RegistryData> ReadRegistryValue(HKEY root, const std::string& path, const char* name,
                                              REGSAM view)
{
    RegistryKey key;
    if (!OpenKey(root, path, KEY_QUERY_VALUE | view, key)) {
        return std::nullopt;
    }
    RegistryData data;
    DWORD dataBytes = 0;
    if (RegQueryValueExA(key.Get(), name, nullptr, &data.type, nullptr, &dataBytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    data.bytes.resize(dataBytes);
    if (RegQueryValueExA(key.Get(), name, nullptr, &data.type, data.bytes.data(), &dataBytes) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The value may have shrunk between the two calls; one that grew fails the second call and
    // reads as missing.
    data.bytes.resize(dataBytes);
    return data;
}

bool RegistryKeyExists(HKEY root, const std::string& path, REGSAM view)
{
    RegistryKey key;
    return OpenKey(root, path, KEY_QUERY_VALUE | view, key);
}

void DeleteRegistryTree(HKEY root, const std::string& path)
{
    RegDeleteTreeA(root, path.c_str());
    // Takes away the key itself if the call above left it.
    RegDeleteKeyA(root, path.c_str());
}

void CreateRegistryKey(HKEY root, const std::string& path)
{
    RegistryKey key;
    RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                    key.Receive(), nullptr);
}

void WriteRegistryString(HKEY root, const std::string& path, const char* name, const std::string& text)
{
    RegistryKey key;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        key.Receive(), nullptr) == ERROR_SUCCESS) {
        RegSetValueExA(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    }
}

DWORD CountRegistryValues(HKEY root, const std::string& path)
{
    RegistryKey key;
    DWORD values = 0;
    if (OpenKey(root, path, KEY_QUERY_VALUE, key)) {
        RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                         nullptr, nullptr, nullptr);
    }
    return values;
}

RegistryData StringData(const std::string& text)
{
    RegistryData data;
    data.type = REG_SZ;
    data.bytes.assign(text.begin(), text.end());
    data.bytes.push_back(0);
    return data;
}

RegistryData DwordData(DWORD value)
{
    RegistryData data;
    data.type = REG_DWORD;
    // Copied in memory order, the order the registry hands back: 1 becomes 01 00 00 00.
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&value);
    data.bytes.assign(bytes, bytes + sizeof(value));
    return data;
}

RegistrySnapshot SnapshotRegistryTree(HKEY root, const std::string& path)
{
    RegistrySnapshot snapshot;
    RegistryKey key;
    if (OpenKey(root, path, KEY_READ, key)) {
        // An existing but empty key thus gives one entry, a missing key none.
        snapshot[path + "\\"] = RegistryData();
        AddTree(key.Get(), path, snapshot);
    }
    return snapshot;
}
