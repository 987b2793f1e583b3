// The ANSI form of a wide-character path, the form DUMB's file layer opens.
#pragma once

#include <windows.h>

#include <memory>

// Converts `path` with its terminator to the ANSI code page (CP_ACP, no
// flags, the code page's default character for what it lacks), asking the
// conversion first how many bytes that takes, so that double-byte code pages
// fit. E_OUTOFMEMORY when the buffer cannot be allocated; the Win32 error as
// an HRESULT when the conversion fails.
HRESULT ToAnsiPath(LPCWSTR path, std::unique_ptr<char[]>& ansiPath);
