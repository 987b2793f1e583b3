// What the player reads from a file's path: its name, its extension, and
// whether that extension is a module format's. The pipeline, the DirectShow
// lookup of the registered source and the Media Foundation back-end use it.
#pragma once

#include <string>

// The last component of `path`: the file's name.
std::wstring FileNameOf(const std::wstring& path);

// The extension of `path` with its dot (".it"), or empty when it has none.
std::wstring FileExtensionOf(const std::wstring& path);

// Whether `extension` (with its dot) is one of a module format's, in any case.
bool IsModuleExtension(const std::wstring& extension);
