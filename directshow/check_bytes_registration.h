// The byte patterns by which DirectShow's graph manager finds the filter for a
// module file whose name ends in no extension that has an entry (Amiga-style
// "mod.title", a module saved as ".tune"): each module format's signatures
// under its own subtype of MEDIATYPE_Stream, with the filter as the subtype's
// "Source Filter". A file whose extension has an entry never reaches them.
#pragma once

#include <windows.h>

// S_OK, or E_FAIL when a subtype's key or one of its values cannot be written;
// what was written before the failure stays.
HRESULT RegisterModuleCheckBytes();

// Deletes the subtype keys registration wrote, whatever they hold; the shared
// MEDIATYPE_Stream key stays. A key already gone counts as removed.
void UnregisterModuleCheckBytes();
