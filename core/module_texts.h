// The module's texts as DUMB reads them from the file, for the playback
// state and the property store alike: 8-bit, in the ANSI code page, bytes as
// stored (line breaks included).
#pragma once

struct DUH;

// The tag that holds the module's name.
constexpr char kTitleTag[] = "TITLE";

// The tag `key` of `duh` (compared byte for byte); null when it has none,
// or for a null `duh`.
const char* ModuleTag(DUH* duh, const char* key);

// The IT song message of `duh`; null when it has none (every other format),
// or for a null `duh`.
const char* ModuleSongMessage(DUH* duh);
