// Registry writes that the servers' own registrations share.
#pragma once

#include <windows.h>

// Creates `keyPath` under `root` where it is missing and writes `text` as its
// REG_SZ value `name` (null: the key's default value), with its terminating
// zero. ERROR_SUCCESS, or the first error of creating, writing or closing.
LONG WriteStringValue(HKEY root, const char* keyPath, const char* name, const char* text);
