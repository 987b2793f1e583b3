// tralmo.dll's own registry entries: the module file types, beside the
// filter's class and its filter mapper entry.
#include "com_server_entry_points.h"
#include "module_registration.h"

HRESULT RegisterServerEntries()
{
    return RegisterModuleFileTypes();
}

HRESULT UnregisterServerEntries()
{
    return UnregisterModuleFileTypes();
}
