// tralmo_props.dll's own registry entries, beside its COM class: the shell's
// property handler for each module extension, the extensions' perceived type,
// the media player's library kind, and the property lists on the file type
// the filter's registration gives them. Another program's handler for an
// extension is kept and put back at unregistration; the other entries are
// written only where missing. What registration wrote is recorded (see
// property_handler_entries::kRegistrationRecordKey), and unregistration takes
// away only that, and only while it still holds our data.
#pragma once

#include <windows.h>

// S_OK, or the first failure as an HRESULT (what was written before stays,
// and stays recorded).
HRESULT RegisterPropertyHandlerEntries();

// S_OK also when nothing of ours is there; else the first failure.
HRESULT UnregisterPropertyHandlerEntries();
