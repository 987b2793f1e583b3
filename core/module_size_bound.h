// The most bytes a module read into memory may hold.
#pragma once

#include <cstddef>

// Far more than any tracker module, little enough to hold in memory twice
// (the reader's copy and DUMB's).
constexpr std::size_t kMostModuleBytes = 64u << 20;
