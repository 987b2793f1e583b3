// tralmo_preview.dll's own registry entries, beside its COM class: the
// surrogate that hosts the class (Windows' preview host of its
// architecture), the class in Explorer's list of preview handlers, and each
// module extension's preview handler entry. Another program's handler for
// an extension is kept and put back at unregistration; the list's entry is
// written only where missing. What registration wrote is recorded (see
// preview_handler_entries::kRegistrationRecordKey).
#pragma once

#include <windows.h>

// S_OK, or the first failure as an HRESULT.
HRESULT RegisterPreviewHandlerEntries();

// S_OK also when nothing of ours is there; else the first failure.
HRESULT UnregisterPreviewHandlerEntries();

// The AppID the class names: the 32-bit preview host's for a 32-bit handler
// on 64-bit Windows, else the native one's.
const char* PreviewHostAppId();
