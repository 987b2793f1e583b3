// tralmo_preview.dll's own registry entries: the preview handler keys that
// name its class, and the surrogate its class runs in.
#include "com_server_entry_points.h"
#include "handler_registration.h"

HRESULT RegisterServerEntries()
{
    return RegisterPreviewHandlerEntries();
}

HRESULT UnregisterServerEntries()
{
    return UnregisterPreviewHandlerEntries();
}
