// Which module format a file's first bytes announce, whatever its name: for
// telling the user that a file with another extension looks like a module.
#pragma once

#include <string>

// The extension of the format whose signature the file carries (".it", ".xm",
// ".s3m" or ".mod"); empty when it carries none or cannot be read.
std::wstring ModuleExtensionByContent(const std::wstring& path);
