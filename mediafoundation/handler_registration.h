// The entries that make Media Foundation's source resolver pick our handler:
// under HKLM's ByteStreamHandlers key, a subkey for each module extension, for
// the MIME type the filter registers and for the formats' other MIME types,
// each with a value named by our class identifier. Other handlers' values under the same keys are left alone.
#pragma once

#include <windows.h>

// Writes our value under each key, creating the keys that are missing.
// S_OK, or the first failure as an HRESULT (what was written before stays).
HRESULT RegisterByteStreamHandlers();

// Deletes our value under each key, and a key that it leaves empty. S_OK
// also when nothing of ours is there.
HRESULT UnregisterByteStreamHandlers();
