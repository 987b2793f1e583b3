// The registry entries that make the module file extensions open with the
// filter: DirectShow's source filter lookup by extension, the file types and
// the MIME entry, and Windows Media Player's extension entries. The COM class
// and the filter mapper entry are the base classes' registration.
#pragma once

#include <windows.h>

// Writes the entries after the base-class registration has succeeded.
// S_OK, or E_FAIL when an extension's DirectShow or media player entry cannot
// be written; what was written before the failure stays. File type keys and
// the MIME entry are written only when missing, the media player's lists only
// when they exist; failures there are not reported.
HRESULT RegisterModuleFileTypes();

// Removes the media player's list values and every extension's DirectShow and
// media player entry, whichever filter they name. E_FAIL, with no extension
// entry removed, when either parent key cannot be opened. File type keys and
// the MIME entry stay: nothing records whether registration wrote them.
HRESULT UnregisterModuleFileTypes();
