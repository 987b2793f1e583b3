// tralmo.dll of this build, registered and unregistered the way users do it:
// with Wine's own regsvr32. Tests that use these run under the
// com_registration lock.
#pragma once

#include <windows.h>

#include <string>

// The DLL's full Windows path (Wine shows the root of the file system as Z:).
std::wstring TralmoDllPath();

// regsvr32's exit code: 0 on success; Wine's regsvr32 gives 3 when the DLL
// cannot be loaded, 4 for a missing entry point and 5 when the entry point
// reports a failure.
DWORD RunRegsvr32(bool unregister);
// The same for another DLL, by its Windows path.
DWORD RunRegsvr32On(const std::wstring& dllPath, bool unregister);

// Removes everything registration writes or leaves behind (the COM class, the
// filter mapper entry, the extension, file type and MIME entries, the byte
// patterns, the media player's values and lists), so that a test starts from a prefix that never
// saw the DLL. The media player's extensions key, which Wine's prefix has,
// is kept or put back, empty.
void ForgetTralmoRegistration();

// The registry paths the tests check, from the one definition of the entries.
std::string MediaTypeExtensionKey(const char* extension);
std::string PlayerExtensionKey(const char* extension);
// A module format's subtype key under MEDIATYPE_Stream's, with its byte patterns.
std::string StreamSubtypeKey(REFGUID subtype);
std::string ComClassKey();
std::string FilterMapperInstanceKey();
