// DUMB's module readers, tried in one order over a fresh DUMBFILE each, for
// a module on disk and for one in memory alike: the same loaders, the same
// order, the same length measurement.
#pragma once

#include "dumb_handles.h"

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
