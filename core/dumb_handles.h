// Owners of DUMB's two handles: a loaded module (unload_duh) and a renderer
// over it (duh_end_sigrenderer). A renderer reads its module's data, so it
// must be released before the module it plays.
#pragma once

#include <memory>

// DUMB's own handle types, declared here so that users of the playback state
// do not take in <dumb.h> and its macros (MIN, MAX, ASSERT, ...).
struct DUH;
struct DUH_SIGRENDERER;

struct DuhUnloader {
    void operator()(DUH* duh) const;
};

struct SigrendererEnder {
    void operator()(DUH_SIGRENDERER* renderer) const;
};

using DuhHandle = std::unique_ptr<DUH, DuhUnloader>;
using SigrendererHandle = std::unique_ptr<DUH_SIGRENDERER, SigrendererEnder>;
