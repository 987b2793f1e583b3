/*
 * Writes a list of registry values and later undoes it from a journal kept as values under the
 * record key. Registration compares the stored value with ours, journals the keys about to be
 * created and the data about to be replaced, then writes. Unregistration runs in two passes,
 * values first and then the created keys, and finally prunes the record key itself. Each step
 * drops its journal value last, so a run that stopped on an error can be repeated.
 */
#include "owned_registry_entries.h"

#include "registry_key.h"
#include "registry_values.h"

#include <new>

namespace {

// The value part is never empty here, which keeps these names apart from KeyRecordName's, where
// nothing follows the last backslash. Registry value names, unlike key names, may contain
// backslashes, so a whole path fits in one.
std::string RecordName(const OwnedRegistryEntry& entry)
{
    return std::string(entry.rootName) + "\\" + entry.key + "\\" + (entry.value.empty() ? "@" : entry.value);
}

// The record of a key that registration created, ending in a backslash.
std::string KeyRecordName(const OwnedRegistryEntry& entry, const std::string& key)
{
    return std::string(entry.rootName) + "\\" + key + "\\";
}

// The entry's key and its parents below the root's first level, deepest
// first: the keys registration may have to create for it.
std::vector<std::string> KeysOf(const OwnedRegistryEntry& entry)
{
    std::vector<std::string> keys = {entry.key};
    std::string key = entry.key;
    // For A\B\C the result is A\B\C, then A\B; A has no backslash left and ends the loop. An entry
    // whose own key is a first-level one still lists that key.
    for (std::size_t separator = key.rfind('\\'); separator != std::string::npos; separator = key.rfind('\\')) {
        key.erase(separator);
        if (key.find('\\') == std::string::npos) {
            break;
        }
        keys.push_back(key);
    }
    return keys;
}

bool KeyExists(HKEY root, const std::string& key)
{
    RegistryKey opened;
    return RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, opened.Receive()) == ERROR_SUCCESS;
}

const char* ValueName(const std::string& value)
{
    return value.empty() ? nullptr : value.c_str();
}

// A value that is present but not a readable REG_SZ has `isString` false and `text` empty; callers
// must test `isString` before trusting `text`.
struct StoredValue {
    bool present = false;
    bool isString = false;
    std::string text;
};

StoredValue ReadValue(HKEY root, const std::string& key, const char* name)
{
    StoredValue stored;
    DWORD type = REG_NONE;
    DWORD sizeBytes = 0;
    // Asks for type and size only. Without expansion a REG_EXPAND_SZ value keeps its own type, so
    // it counts as present but not as a string.
    if (RegGetValueA(root, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &sizeBytes) !=
        ERROR_SUCCESS) {
        return stored;
    }
    stored.present = true;
    if (type != REG_SZ) {
        return stored;
    }
    std::string text(sizeBytes, '\0');
    if (RegGetValueA(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text.data(), &sizeBytes) !=
        ERROR_SUCCESS) {
        return stored;
    }
    // The size counts the terminating zero, which the std::string must not hold, or comparing it
    // with an entry's data would fail.
    text.resize(sizeBytes > 0 ? sizeBytes - 1 : 0);
    stored.isString = true;
    stored.text = text.c_str();
    return stored;
}

LONG DeleteValue(HKEY root, const std::string& key, const char* name)
{
    RegistryKey opened;
    LONG error = RegOpenKeyExA(root, key.c_str(), 0, KEY_SET_VALUE, opened.Receive());
    if (error == ERROR_SUCCESS) {
        error = RegDeleteValueA(opened.Get(), name);
    }
    // A key or value that is already missing counts as deleted, so unregistration can be repeated.
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
}

// A key with neither values nor subkeys is nobody's entry. Failures are
// ignored on purpose: a key that stays is harmless.
void DeleteKeyIfEmpty(HKEY root, const std::string& key)
{
    DWORD subkeyCount = 0;
    DWORD valueCount = 0;
    {
        // The inner scope closes this handle before RegDeleteKeyA: a deleted key lingers until its
        // last handle is closed.
        RegistryKey opened;
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, opened.Receive()) != ERROR_SUCCESS ||
            RegQueryInfoKeyA(opened.Get(), nullptr, nullptr, nullptr, &subkeyCount, nullptr, nullptr,
                             &valueCount, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            return;
        }
    }
    if (subkeyCount == 0 && valueCount == 0) {
        RegDeleteKeyA(root, key.c_str());
    }
}

HRESULT RegisterEntry(const OwnedRegistryEntry& entry, const char* recordKey)
{
    const StoredValue current = ReadValue(entry.root, entry.key, ValueName(entry.value));
    // Leaves an earlier record as it is: recording again would put our own data in place of the
    // data we once replaced.
    if (current.present && current.isString && current.text == entry.data) {
        return S_OK;
    }
    // A value of another type is kept even where replacing is allowed, because the record can hold
    // and restore only REG_SZ text.
    if (current.present && (!entry.replacesAnother || !current.isString)) {
        return S_OK;
    }
    // Recorded before anything is written: what was there is never lost.
    LONG error = ERROR_SUCCESS;
    // Must come before the entry is written, since that write creates the missing keys and they
    // could no longer be told from older ones.
    for (const std::string& key : KeysOf(entry)) {
        if (error == ERROR_SUCCESS && !KeyExists(entry.root, key)) {
            error = WriteStringValue(HKEY_LOCAL_MACHINE, recordKey, KeyRecordName(entry, key).c_str(), "");
        }
    }
    if (error == ERROR_SUCCESS) {
        error = WriteStringValue(HKEY_LOCAL_MACHINE, recordKey,
                                 RecordName(entry).c_str(), current.text.c_str());
    }
    if (error == ERROR_SUCCESS) {
        // If this write fails the record stays; UnregisterEntry then finds data that is not ours,
        // leaves it alone and drops the record.
        error = WriteStringValue(entry.root, entry.key.c_str(), ValueName(entry.value), entry.data.c_str());
    }
    return HRESULT_FROM_WIN32(error);
}

HRESULT UnregisterEntry(const OwnedRegistryEntry& entry, const char* recordKey)
{
    const std::string recordName = RecordName(entry);
    const StoredValue record =
        ReadValue(HKEY_LOCAL_MACHINE, recordKey, recordName.c_str());
    if (!record.present) {
        return S_OK;
    }
    const StoredValue current = ReadValue(entry.root, entry.key, ValueName(entry.value));
    LONG error = ERROR_SUCCESS;
    // Changed since by someone else: theirs now.
    if (current.present && current.isString && current.text == entry.data) {
        if (!record.text.empty()) {
            error =
                WriteStringValue(entry.root, entry.key.c_str(), ValueName(entry.value), record.text.c_str());
        } else {
            error = DeleteValue(entry.root, entry.key, ValueName(entry.value));
        }
    }
    // The record goes only after the value was restored or deleted; dropped earlier, a failed
    // restore would lose the replaced data.
    if (error == ERROR_SUCCESS) {
        error = DeleteValue(HKEY_LOCAL_MACHINE, recordKey, recordName.c_str());
    }
    return HRESULT_FROM_WIN32(error);
}

// A key registration created goes once nothing is left in it, and so do the
// parents it created; their records go in any case.
HRESULT UnregisterKey(const OwnedRegistryEntry& entry, const char* recordKey)
{
    // Deepest first, so that a child key is gone before its parent is tested for being empty.
    for (const std::string& key : KeysOf(entry)) {
        const std::string recordName = KeyRecordName(entry, key);
        // Either the key was there before registration, or an earlier entry sharing it has already
        // handled it.
        if (!ReadValue(HKEY_LOCAL_MACHINE, recordKey, recordName.c_str()).present) {
            continue;
        }
        DeleteKeyIfEmpty(entry.root, key);
        const LONG error = DeleteValue(HKEY_LOCAL_MACHINE, recordKey, recordName.c_str());
        if (error != ERROR_SUCCESS) {
            return HRESULT_FROM_WIN32(error);
        }
    }
    return S_OK;
}

// The record's key and those of its parents that it alone made.
void DeleteRecordKeyIfEmpty(const char* recordKey)
{
    std::string key = recordKey;
    const std::string top = "SOFTWARE";
    while (key.size() > top.size()) {
        DeleteKeyIfEmpty(HKEY_LOCAL_MACHINE, key);
        key.erase(key.rfind('\\'));
    }
}

} // namespace

HRESULT RegisterOwnedEntries(const std::vector<OwnedRegistryEntry>& entries, const char* recordKey)
{
    // Building names and reading values allocate; the exception becomes an HRESULT here, with
    // earlier entries still written and recorded.
    try {
        for (const OwnedRegistryEntry& entry : entries) {
            const HRESULT hr = RegisterEntry(entry, recordKey);
            if (FAILED(hr)) {
                return hr;
            }
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT UnregisterOwnedEntries(const std::vector<OwnedRegistryEntry>& entries, const char* recordKey)
{
    try {
        for (const OwnedRegistryEntry& entry : entries) {
            const HRESULT hr = UnregisterEntry(entry, recordKey);
            if (FAILED(hr)) {
                return hr;
            }
        }
        // Once every value is gone: several entries share a key.
        for (const OwnedRegistryEntry& entry : entries) {
            const HRESULT hr = UnregisterKey(entry, recordKey);
            if (FAILED(hr)) {
                return hr;
            }
        }
        // Reached only when both passes succeeded, so the records of these entries are gone by
        // now.
        DeleteRecordKeyIfEmpty(recordKey);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
