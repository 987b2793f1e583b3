// Bytes allocated and not yet freed, over every heap of the process. DUMB
// allocates through malloc, which draws on one of them.
#pragma once

#include <cstddef>
#include <functional>

std::size_t HeapBytesInUse();

// Growth in heap bytes over `repeats` runs of `scenario`, after
// `settlingRuns` runs that let lazily made state (stdio, COM's caches, DUMB's
// tables) settle. A test allows less than one byte per run, so that anything
// of ours left behind shows and nothing else does.
std::ptrdiff_t HeapGrowthOver(const std::function<void()>& scenario, int repeats, int settlingRuns = 1);
