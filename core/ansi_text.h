// Texts from DUMB (8-bit, ANSI code page) as BSTRs for COM callers.
#pragma once

#include <windows.h>
#include <wtypes.h>

// Converts the null-terminated `text` from CP_ACP into a new BSTR in
// `*converted`, which the caller frees. S_OK; E_OUTOFMEMORY; or
// HRESULT_FROM_WIN32 of the conversion's error (E_FAIL when it names none),
// with `*converted` null on every failure.
HRESULT AnsiTextToBstr(const char* text, BSTR* converted);
