/*
 * Writes and deletes the registry keys through which COM finds an in-process server. Registration
 * and unregistration build the key path with the same helper, so they address the same key.
 * Registry calls return Win32 codes, converted here to HRESULTs; a failed registration returns at
 * once and leaves the keys written so far.
 */
#include "com_server_keys.h"

#include "guid_string.h"
#include "registry_key.h"

#include <cwchar>

namespace {
const WCHAR ClsidKeyPrefix[] = L"CLSID\\";
// sizeof counts the prefix's terminator, hence the - 1: 7 characters become 6. The typedef below
// adds one terminator for the whole path.
const std::size_t ClsidKeyPathCharacters =
    (sizeof(ClsidKeyPrefix) / sizeof(WCHAR) - 1) + GuidStringCharacters;

// "CLSID\{...}", zero-terminated.
typedef WCHAR ClsidKeyPath[ClsidKeyPathCharacters + 1];

// Taking the array by reference makes its length part of the type, so a buffer of another size
// does not compile; the unbounded copies below depend on that length.
void MakeClsidKeyPath(REFCLSID classId, ClsidKeyPath& path)
{
    const GuidWideString classIdText = FormatGuidWide(classId);
    wcscpy(path, ClsidKeyPrefix);
    wcscat(path, classIdText.data());
}

LONG SetStringValue(HKEY key, LPCWSTR name, LPCWSTR text)
{
    // The registry wants bytes with the terminator included: "Both" takes (4 + 1) * 2 = 10.
    const DWORD sizeBytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR));
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeBytes);
}

LONG CreateKey(HKEY parent, LPCWSTR path, RegistryKey& key)
{
    return RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                           key.Receive(), nullptr);
}
} // namespace

HRESULT RegisterComServer(const CFactoryTemplate& factoryTemplate, LPCWSTR modulePath)
{
    ClsidKeyPath classKeyPath;
    MakeClsidKeyPath(*factoryTemplate.m_ClsID, classKeyPath);

    RegistryKey classKey;
    LONG error = CreateKey(HKEY_CLASSES_ROOT, classKeyPath, classKey);
    if (error != ERROR_SUCCESS) {
        return HRESULT_FROM_WIN32(error);
    }
    // A null value name sets the key's default value.
    error = SetStringValue(classKey.Get(), nullptr, factoryTemplate.m_Name);
    if (error != ERROR_SUCCESS) {
        return HRESULT_FROM_WIN32(error);
    }

    RegistryKey serverKey;
    error = CreateKey(classKey.Get(), L"InprocServer32", serverKey);
    if (error != ERROR_SUCCESS) {
        return HRESULT_FROM_WIN32(error);
    }
    error = SetStringValue(serverKey.Get(), nullptr, modulePath);
    if (error != ERROR_SUCCESS) {
        return HRESULT_FROM_WIN32(error);
    }
    // "Both" lets COM create the object directly in single-threaded and multithreaded apartments
    // alike.
    error = SetStringValue(serverKey.Get(), L"ThreadingModel", L"Both");
    if (error != ERROR_SUCCESS) {
        return HRESULT_FROM_WIN32(error);
    }
    return S_OK;
}

HRESULT UnregisterComServer(REFCLSID classId)
{
    ClsidKeyPath classKeyPath;
    MakeClsidKeyPath(classId, classKeyPath);

    // The key has a subkey, InprocServer32, so the whole tree must be deleted. An absent key is
    // accepted, which lets unregistering be repeated.
    const LONG error = RegDeleteTreeW(HKEY_CLASSES_ROOT, classKeyPath);
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) {
        return HRESULT_FROM_WIN32(error);
    }
    return S_OK;
}
