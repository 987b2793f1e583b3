// Texts from DUMB (8-bit, ANSI code page) as wide text: the one conversion,
// and the BSTRs COM callers are given.
#pragma once

#include <windows.h>
#include <wtypes.h>

#include <string>

// Converts the null-terminated `text` from CP_ACP into `*converted`. S_OK;
// HRESULT_FROM_WIN32 of the conversion's error (E_FAIL when it names none),
// with `*converted` empty. Throws std::bad_alloc.
HRESULT ConvertAnsiText(const char* text, std::wstring& converted);

// ConvertAnsiText's text, or an empty one for a null `text` or one that
// cannot be converted. Throws std::bad_alloc.
std::wstring WideFromAnsi(const char* text);

// Converts the null-terminated `text` from CP_ACP into a new BSTR in
// `*converted`, which the caller frees. S_OK; E_OUTOFMEMORY; or
// HRESULT_FROM_WIN32 of the conversion's error (E_FAIL when it names none),
// with `*converted` null on every failure.
HRESULT AnsiTextToBstr(const char* text, BSTR* converted);
