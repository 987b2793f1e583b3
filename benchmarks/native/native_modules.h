// What the native programs share: the module files named on the command
// line, and DUMB's readers tried in the playback core's order.
#pragma once

#include <dumb.h>

#include <memory>
#include <string>
#include <vector>

struct DuhUnloader {
    void operator()(DUH* duh) const { unload_duh(duh); }
};
using DuhHandle = std::unique_ptr<DUH, DuhUnloader>;

struct SigrendererEnder {
    void operator()(DUH_SIGRENDERER* renderer) const { duh_end_sigrenderer(renderer); }
};
using SigrendererHandle = std::unique_ptr<DUH_SIGRENDERER, SigrendererEnder>;

// The streaming benchmark's modules, written into `scratch`, then every
// regular file of the `count` paths named and every one under a folder
// named, in order.
std::vector<std::string> ModuleFilesNamed(const std::string& scratch, int count, char** paths);

// The file's bytes; empty when it cannot be read.
std::vector<char> ReadFileBytes(const std::string& path);

// The module in `bytes` as the first of DUMB's readers that accepts it
// reads it, quick (no length) or full; null when none does.
DuhHandle ReadModule(const std::vector<char>& bytes, bool measureLength);
