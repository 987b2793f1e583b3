// DUMB's module readers, tried in one order over a fresh DUMBFILE each, for
// a module on disk and for one in memory alike: the same loaders, the same
// order, the same length measurement.
#pragma once

#include "dumb_handles.h"

#include <cstddef>

typedef struct DUMBFILE DUMBFILE;

// Opens a new DUMBFILE over the module's bytes, positioned at their start;
// null when they cannot be opened. `source` is the opener's own description.
using DumbFileOpener = DUMBFILE* (*)(const void* source);

// The module as the first reader that accepts it reads it: DUMB's own format
// first (which finds no signal type registered: every module is taken by a
// format reader), then IT, XM, S3M and MOD. With `measureLength` the full
// readers, which play the module through once to measure it; else the quick
// ones. Null when none accepts it or the bytes cannot be opened.
DuhHandle ReadWithFirstAccepting(bool measureLength, DumbFileOpener open, const void* source);

// The same over `sizeBytes` bytes at `data`, which DUMB copies out: the
// caller may free them on return. Null also for null data, no bytes or more
// than a long counts.
DuhHandle ReadMemoryWithFirstAccepting(bool measureLength, const void* data, std::size_t sizeBytes);
