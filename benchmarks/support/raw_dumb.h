// The same module played by DUMB alone, as the filter plays it by default:
// the full loaders (the length measured), 16-bit stereo at 44100 Hz, cubic
// resampling, every voice, ending at the first loop; blocks of a set size.
#pragma once

#include <string>

struct RawRun {
    double loadSeconds = 0;
    double renderSeconds = 0;
    long blocks = 0;
};

// Throws when no loader takes the file.
RawRun RenderWithDumb(const std::string& ansiPath, long blockFrames);
