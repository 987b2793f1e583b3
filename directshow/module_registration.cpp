/*
 * Ties the extensions in kModuleExtensions to the filter in the registry, and unties them again.
 * Registration opens two parent keys, writes one subkey per extension under each, and adds to the
 * media player's lists last; removal starts with the lists. Entries are of two kinds: optional
 * ones, whose failures are dropped, and required ones, whose first failure ends registration with
 * E_FAIL. The extension table drives both directions, so an extension taken out of it is no longer
 * cleaned up by removal.
 */
#include "module_registration.h"

#include "guid_string.h"
#include "module_extensions.h"
#include "module_source_filter_clsid.h"
#include "registry_entries.h"
#include "registry_key.h"

#include <cstring>

namespace {

// RegCreateKeyExA opens a key that already exists and creates missing parents on the way, so
// registering again simply overwrites the values.
LONG CreateWritableKey(HKEY parent, const char* path, RegistryKey& key)
{
    return RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                           key.Receive(), nullptr);
}

// A REG_SZ with its terminating zero, its length counted in bytes.
LONG SetStringValue(HKEY key, const char* name, const char* text)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
}

LONG SetDwordValue(HKEY key, const char* name, DWORD value)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// False covers a key that refuses access as well as a missing one. A caller that then tries to
// create a refused key is refused again, because KEY_WRITE includes KEY_SET_VALUE, and the key's
// values stand.
bool OpenForSetValue(HKEY root, const char* path, RegistryKey& key)
{
    return RegOpenKeyExA(root, path, 0, KEY_SET_VALUE, key.Receive()) == ERROR_SUCCESS;
}

// The results of the writes are ignored on purpose: these entries are optional.
void CreateMimeEntryIfMissing()
{
    RegistryKey key;
    // The key's existence alone decides: one that is present but lacks a value is not completed.
    if (OpenForSetValue(HKEY_CLASSES_ROOT, registry_entries::kMimeEntryKey, key)) {
        return;
    }
    if (CreateWritableKey(HKEY_CLASSES_ROOT, registry_entries::kMimeEntryKey, key) != ERROR_SUCCESS) {
        return;
    }
    SetStringValue(key.Get(), registry_entries::kMimeExtensionValue, registry_entries::kMimeExtension);
    SetStringValue(key.Get(), registry_entries::kMimeClsidValue, registry_entries::kMediaPlayerControlClsid);
}

// Another program's file type for the extension is left as it is. The results
// of the writes are ignored on purpose.
void CreateFileTypeIfMissing(const char* extension)
{
    RegistryKey key;
    if (OpenForSetValue(HKEY_CLASSES_ROOT, extension, key)) {
        return;
    }
    if (CreateWritableKey(HKEY_CLASSES_ROOT, extension, key) != ERROR_SUCCESS) {
        return;
    }
    // A null name addresses the key's default value, where Windows looks up the file type
    // belonging to an extension.
    SetStringValue(key.Get(), nullptr, registry_entries::kFileTypeName);
    SetStringValue(key.Get(), registry_entries::kContentTypeValue, registry_entries::kContentType);
}

// Names the filter in the extension's subkey of the open parent. An error from the closing counts
// as a failed entry too.
bool WriteSourceFilterEntry(HKEY mediaTypeExtensions, const char* extension, const GuidString& filterClsid)
{
    RegistryKey key;
    if (CreateWritableKey(mediaTypeExtensions, extension, key) != ERROR_SUCCESS) {
        return false;
    }
    if (RegSetValueExA(key.Get(), registry_entries::kSourceFilterValue, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(filterClsid.data()),
                       static_cast<DWORD>(filterClsid.size())) != ERROR_SUCCESS) {
        return false;
    }
    return key.Close() == ERROR_SUCCESS;
}

bool WritePlayerExtensionEntry(HKEY playerExtensions, const char* extension)
{
    RegistryKey key;
    if (CreateWritableKey(playerExtensions, extension, key) != ERROR_SUCCESS) {
        return false;
    }
    // The two values are written in turn; if the second fails, the subkey stays behind with the
    // first.
    if (SetDwordValue(key.Get(), registry_entries::kPermissionsValue, registry_entries::kPermissions) !=
        ERROR_SUCCESS) {
        return false;
    }
    if (SetDwordValue(key.Get(), registry_entries::kRuntimeValue, registry_entries::kRuntime) !=
        ERROR_SUCCESS) {
        return false;
    }
    return key.Close() == ERROR_SUCCESS;
}

// The media player's lists are only added to, never created. The result of
// the write is ignored on purpose.
void AddToPlayerListIfPresent(const char* listKey, const char* text)
{
    RegistryKey key;
    if (OpenForSetValue(HKEY_LOCAL_MACHINE, listKey, key)) {
        SetStringValue(key.Get(), registry_entries::kPlayerListValue, text);
    }
}

// Failures are ignored on purpose: a list without our value is what we want.
void RemoveFromPlayerListIfPresent(const char* listKey)
{
    RegistryKey key;
    if (OpenForSetValue(HKEY_LOCAL_MACHINE, listKey, key)) {
        // Both lists use this one value name, so removal needs no record of the text that was
        // written.
        RegDeleteValueA(key.Get(), registry_entries::kPlayerListValue);
    }
}

} // namespace

HRESULT RegisterModuleFileTypes()
{
    CreateMimeEntryIfMissing();

    RegistryKey mediaTypeExtensions;
    // Both parents are opened before the loop, so a refusal of either ends registration before any
    // extension is touched. Writing under HKEY_LOCAL_MACHINE normally needs administrator rights.
    if (CreateWritableKey(HKEY_CLASSES_ROOT, registry_entries::kMediaTypeExtensionsKey,
                          mediaTypeExtensions) != ERROR_SUCCESS) {
        return E_FAIL;
    }
    RegistryKey playerExtensions;
    if (CreateWritableKey(HKEY_LOCAL_MACHINE, registry_entries::kPlayerExtensionsKey, playerExtensions) !=
        ERROR_SUCCESS) {
        return E_FAIL;
    }

    const GuidString filterClsid = FormatGuid(CLSID_ModuleSourceFilter);
    for (const char* extension : kModuleExtensions) {
        // The file type is optional and cannot stop the loop; the two entries after it can. If the
        // third extension fails at the player entry, the first two are complete and the third
        // already has its source filter entry.
        CreateFileTypeIfMissing(extension);
        if (!WriteSourceFilterEntry(mediaTypeExtensions.Get(), extension, filterClsid)) {
            return E_FAIL;
        }
        if (!WritePlayerExtensionEntry(playerExtensions.Get(), extension)) {
            return E_FAIL;
        }
    }

    // Closed by hand because the result of closing is part of what registration reports.
    if (playerExtensions.Close() != ERROR_SUCCESS) {
        return E_FAIL;
    }
    if (mediaTypeExtensions.Close() != ERROR_SUCCESS) {
        return E_FAIL;
    }

    // Reached only when each extension has its entries, so the player's lists do not name the file
    // types after a failed registration.
    AddToPlayerListIfPresent(registry_entries::kPlayerDescriptionsKey, registry_entries::kPlayerDescription);
    AddToPlayerListIfPresent(registry_entries::kPlayerTypesKey, registry_entries::kPlayerFilePatterns);
    return S_OK;
}

HRESULT UnregisterModuleFileTypes()
{
    // Done before the parents are opened, so the list values are dealt with even when E_FAIL
    // follows.
    RemoveFromPlayerListIfPresent(registry_entries::kPlayerDescriptionsKey);
    RemoveFromPlayerListIfPresent(registry_entries::kPlayerTypesKey);

    RegistryKey playerExtensions;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, registry_entries::kPlayerExtensionsKey, 0, DELETE,
                      playerExtensions.Receive()) != ERROR_SUCCESS) {
        return E_FAIL;
    }
    RegistryKey mediaTypeExtensions;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, registry_entries::kMediaTypeExtensionsKey, 0, DELETE,
                      mediaTypeExtensions.Receive()) != ERROR_SUCCESS) {
        return E_FAIL;
    }

    // Failures are ignored on purpose: an entry already gone is what we want.
    for (const char* extension : kModuleExtensions) {
        // RegDeleteKeyA removes a key together with its values but refuses one that has subkeys;
        // such an entry stays and the loop goes on.
        RegDeleteKeyA(playerExtensions.Get(), extension);
        RegDeleteKeyA(mediaTypeExtensions.Get(), extension);
    }

    mediaTypeExtensions.Close();
    playerExtensions.Close();
    // Tells that both parents could be opened, not that each entry was deleted.
    return S_OK;
}
