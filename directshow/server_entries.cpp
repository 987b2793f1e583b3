// tralmo.dll's own registry entries beside the filter's class: its filter
// mapper entry, then the module file types. Removed in the reverse order, each
// step only when the one before it succeeded.
#include "com_server_entry_points.h"
#include "filter_registration.h"
#include "module_registration.h"

HRESULT RegisterServerEntries()
{
    const HRESULT registered = RegisterFilters(TRUE);
    if (FAILED(registered)) {
        return registered;
    }
    return RegisterModuleFileTypes();
}

HRESULT UnregisterServerEntries()
{
    const HRESULT unregistered = UnregisterModuleFileTypes();
    if (FAILED(unregistered)) {
        return unregistered;
    }
    return RegisterFilters(FALSE);
}
