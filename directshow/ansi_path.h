// The ANSI form of a wide-character path, the form DUMB's file layer opens.
#pragma once

#include <windows.h>

#include <memory>

// Converts `path` with its terminator to the ANSI code page (CP_ACP), asking
// the conversion first how many bytes that takes, so that double-byte code
// pages fit. S_OK with `ansiPath` set when every character converts as it
// is; S_FALSE, `ansiPath` untouched, when the code page lacks one, which a
// best-fit look-alike or the default character would replace, so that the
// ANSI name could name another file. E_OUTOFMEMORY when the buffer cannot be
// allocated; the Win32 error as an HRESULT when the conversion fails.
HRESULT ToExactAnsiPath(LPCWSTR path, std::unique_ptr<char[]>& ansiPath);
