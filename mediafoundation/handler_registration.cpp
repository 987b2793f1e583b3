/*
 * Adds and removes one registry value, named by our class identifier, under a fixed list of HKLM
 * subkeys. Registering and unregistering pass different visitors to the same walk, so removal
 * covers the same keys that were written. The walk stops at the first failure, leaving the keys
 * already visited as they are.
 */
#include "handler_registration.h"

#include "byte_stream_handler_clsid.h"
#include "byte_stream_handler_entries.h"
#include "guid_string.h"
#include "module_extensions.h"
#include "registry_entries.h"
#include "registry_key.h"
#include "registry_values.h"

#include <string>

namespace {

// The subkeys we write, in this order: the extensions, the filter's MIME
// type, then the other MIME types.
template <typename Visit> HRESULT ForEachHandlerKey(Visit visit)
{
    for (const char* extension : kModuleExtensions) {
        const HRESULT hr = visit(extension);
        if (FAILED(hr)) {
            return hr;
        }
    }
    HRESULT hr = visit(registry_entries::kContentType);
    if (FAILED(hr)) {
        return hr;
    }
    for (const char* mimeType : kByteStreamHandlerMimeTypes) {
        hr = visit(mimeType);
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

std::string HandlerKeyPath(const char* name)
{
    // The slash in a MIME type needs no escaping: registry paths divide at backslashes only, so
    // the type stays one subkey.
    return std::string(kByteStreamHandlersKey) + "\\" + name;
}

HRESULT WriteHandlerValue(const char* name, const GuidString& classId)
{
    return HRESULT_FROM_WIN32(WriteStringValue(HKEY_LOCAL_MACHINE, HandlerKeyPath(name).c_str(),
                                               classId.data(), kByteStreamHandlerDescription));
}

HRESULT DeleteHandlerValue(const char* name, const GuidString& classId)
{
    const std::string path = HandlerKeyPath(name);
    DWORD valueCount = 0;
    // The block ends the life of `key` before the path is deleted below, since a deleted registry
    // key is not gone until its last handle is closed.
    DWORD subkeyCount = 0;
    {
        RegistryKey key;
        LONG error = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE | KEY_QUERY_VALUE,
                                   key.Receive());
        // No key means nothing of ours to remove. Success lets the walk go on to the remaining
        // names.
        if (error == ERROR_FILE_NOT_FOUND) {
            return S_OK;
        }
        if (error != ERROR_SUCCESS) {
            return HRESULT_FROM_WIN32(error);
        }
        error = RegDeleteValueA(key.Get(), classId.data());
        // A value that is already missing is no failure either, and the key is still checked for
        // being empty.
        if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) {
            return HRESULT_FROM_WIN32(error);
        }
        // Counted after our value is gone: a key that held ours alone now shows 0 and can go,
        // while one with another handler's value shows 1 and stays.
        error = RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeyCount, nullptr, nullptr,
                                 &valueCount, nullptr, nullptr, nullptr, nullptr);
        if (error != ERROR_SUCCESS) {
            return HRESULT_FROM_WIN32(error);
        }
    }
    if (valueCount != 0 || subkeyCount != 0) {
        return S_OK;
    }
    // An empty key is no handler's entry. Ignored on purpose: a key someone
    // filled meanwhile stays, which is right too.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
    return S_OK;
}

} // namespace

HRESULT RegisterByteStreamHandlers()
{
    const GuidString classId = FormatGuid(CLSID_ModuleByteStreamHandler);
    return ForEachHandlerKey([&classId](const char* name) { return WriteHandlerValue(name, classId); });
}

HRESULT UnregisterByteStreamHandlers()
{
    const GuidString classId = FormatGuid(CLSID_ModuleByteStreamHandler);
    return ForEachHandlerKey([&classId](const char* name) { return DeleteHandlerValue(name, classId); });
}
