#include "handler_registration.h"

#include "guid_string.h"
#include "module_extensions.h"
#include "owned_registry_entries.h"
#include "preview_handler_clsid.h"
#include "preview_handler_entries.h"

#include <new>
#include <string>
#include <vector>

namespace {

namespace entries = preview_handler_entries;

bool RunsUnderWow64()
{
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

std::vector<OwnedRegistryEntry> Entries()
{
    const std::string handlerClsid = FormatGuid(CLSID_ModulePreviewHandler).data();
    std::vector<OwnedRegistryEntry> owned;
    owned.push_back({HKEY_CLASSES_ROOT, "HKCR", "CLSID\\" + handlerClsid, entries::kAppIdValue, PreviewHostAppId(),
                     true});
    owned.push_back({HKEY_LOCAL_MACHINE, "HKLM", entries::kPreviewHandlersKey, handlerClsid, entries::kHandlerName,
                     false});
    for (const char* extension : kModuleExtensions) {
        owned.push_back({HKEY_CLASSES_ROOT, "HKCR",
                         std::string(extension) + "\\" + entries::kPreviewHandlerShellExKey, "", handlerClsid,
                         true});
    }
    return owned;
}

} // namespace

const char* PreviewHostAppId()
{
    return RunsUnderWow64() ? entries::kWow64PreviewHostAppId : entries::kNativePreviewHostAppId;
}

HRESULT RegisterPreviewHandlerEntries()
{
    try {
        return RegisterOwnedEntries(Entries(), entries::kRegistrationRecordKey);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT UnregisterPreviewHandlerEntries()
{
    try {
        return UnregisterOwnedEntries(Entries(), entries::kRegistrationRecordKey);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
