// Whether two paths name one file, however they are spelled.
#pragma once

#include <string>

// True when both paths exist and lead to the same file (the same volume and
// file index, so links and other spellings count too); false otherwise.
bool IsSameFile(const std::wstring& first, const std::wstring& second);
