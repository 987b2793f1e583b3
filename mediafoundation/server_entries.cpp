// tralmo_mf.dll's own registry entries: the byte-stream handler keys that
// name its class.
#include "com_server_entry_points.h"
#include "handler_registration.h"

HRESULT RegisterServerEntries()
{
    return RegisterByteStreamHandlers();
}

HRESULT UnregisterServerEntries()
{
    return UnregisterByteStreamHandlers();
}
