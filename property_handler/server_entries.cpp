// tralmo_props.dll's own registry entries: the property handler keys that name
// its class, and the entries that make the shell show what it gives.
#include "com_server_entry_points.h"
#include "handler_registration.h"

HRESULT RegisterServerEntries()
{
    return RegisterPropertyHandlerEntries();
}

HRESULT UnregisterServerEntries()
{
    return UnregisterPropertyHandlerEntries();
}
