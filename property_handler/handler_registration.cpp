/*
 * Builds one list of registry entries and passes the same list to registration and to
 * unregistration, so both work on the same values under the same record key. The list is made
 * afresh from the extension and property list tables at each call, and nothing is kept between
 * calls. An allocation failure on the way comes back as E_OUTOFMEMORY.
 */
#include "handler_registration.h"

#include "guid_string.h"
#include "module_extensions.h"
#include "owned_registry_entries.h"
#include "property_handler_clsid.h"
#include "property_handler_entries.h"
#include "registry_entries.h"

#include <new>
#include <string>
#include <vector>

namespace {

namespace entries = property_handler_entries;

std::vector<OwnedRegistryEntry> Entries()
{
    const std::string handlerClsid = FormatGuid(CLSID_ModulePropertyHandler).data();
    std::vector<OwnedRegistryEntry> owned;
    for (const char* extension : kModuleExtensions) {
        // Only these handler entries pass true as their last member; the entries added below pass
        // false.
        owned.push_back({HKEY_LOCAL_MACHINE, "HKLM",
                         std::string(entries::kPropertyHandlersKey) + "\\" + extension, "", handlerClsid,
                         true});
        owned.push_back({HKEY_CLASSES_ROOT, "HKCR", extension, entries::kPerceivedTypeValue,
                         entries::kPerceivedType, false});
        // The media player's library names extensions without their dot.
        owned.push_back({HKEY_LOCAL_MACHINE, "HKLM", entries::kPlayerLibraryExtensionsKey, extension + 1,
                         entries::kPerceivedType, false});
    }
    // The property lists belong to the one file type name, not to an extension, so they are added
    // once, outside the loop above.
    for (const entries::PropertyList& list : entries::kPropertyLists) {
        owned.push_back(
            {HKEY_CLASSES_ROOT, "HKCR", registry_entries::kFileTypeName, list.value, list.properties, false});
    }
    return owned;
}

} // namespace

HRESULT RegisterPropertyHandlerEntries()
{
    try {
        return RegisterOwnedEntries(Entries(), entries::kRegistrationRecordKey);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT UnregisterPropertyHandlerEntries()
{
    try {
        return UnregisterOwnedEntries(Entries(), entries::kRegistrationRecordKey);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
