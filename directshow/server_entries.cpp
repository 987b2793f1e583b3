// tralmo.dll's own registry entries beside the filter's class: its filter
// mapper entry, the module file types, then the byte patterns of the lookup by
// content. Removed in the reverse order; the filter mapper entry only when the
// file types' removal succeeded.
#include "check_bytes_registration.h"
#include "com_server_entry_points.h"
#include "filter_registration.h"
#include "module_registration.h"

HRESULT RegisterServerEntries()
{
    const HRESULT registered = RegisterFilters(TRUE);
    if (FAILED(registered)) {
        return registered;
    }
    const HRESULT fileTypes = RegisterModuleFileTypes();
    if (FAILED(fileTypes)) {
        return fileTypes;
    }
    return RegisterModuleCheckBytes();
}

HRESULT UnregisterServerEntries()
{
    UnregisterModuleCheckBytes();
    const HRESULT unregistered = UnregisterModuleFileTypes();
    if (FAILED(unregistered)) {
        return unregistered;
    }
    return RegisterFilters(FALSE);
}
