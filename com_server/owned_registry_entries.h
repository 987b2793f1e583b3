// Registry entries a server owns beside its COM classes, written so that
// nothing of anyone else's is lost: an entry that may replace another
// program's value keeps it in a record and puts it back at unregistration;
// the others are written only where missing. What registration wrote is
// recorded under `recordKey` (HKEY_LOCAL_MACHINE, in the caller's registry
// view), and unregistration takes away only that, and only while it still
// holds our data. The record holds one REG_SZ a written entry, named
// "<root>\<key>\<value>" ("@" for a default value), holding the data it
// replaced, empty when there was none; and an empty one named
// "<root>\<key>\" for each key it created (the entry's own, and its parents
// below the root's first level), which goes again once empty.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One value that registration writes. `value` empty: the key's default value.
struct OwnedRegistryEntry {
    HKEY root;
    const char* rootName; // names the entry in the record
    std::string key;
    std::string value;
    std::string data;
    bool replacesAnother; // else written only where there is none
};

// S_OK, or the first failure as an HRESULT (what was written before stays,
// and stays recorded).
HRESULT RegisterOwnedEntries(const std::vector<OwnedRegistryEntry>& entries, const char* recordKey);

// S_OK also when nothing of ours is there; else the first failure.
HRESULT UnregisterOwnedEntries(const std::vector<OwnedRegistryEntry>& entries, const char* recordKey);
