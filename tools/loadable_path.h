// The source filter opens a module by its path in the ANSI code page, as DUMB's
// file layer does. A name with characters that the code page lacks would turn
// into another name; the file's short name (8.3, plain ASCII) reaches the same
// file.
#pragma once

#include <string>

// `path` when the ANSI code page spells it, else its short form when that one
// is spelled; empty when neither is.
std::wstring PathTheFilterCanOpen(const std::wstring& path);
