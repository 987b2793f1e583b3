// Watches a piece of work done on a hostile file for what must not happen
// besides a crash: output on the process's standard output or error, files
// written into the working folder, and time beyond a few seconds.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct Observation {
    std::string printed;                // everything written to stdout and stderr
    std::vector<std::string> filesMade; // names that appeared in the working folder
    double seconds = 0.0;
};

// Runs `work` with the working folder set to an empty folder of its own and
// stdout and stderr (the C runtime's descriptors and the Win32 handles) sent
// to files, then puts everything back. Not reentrant; one thread at a time.
Observation Observe(const std::function<void()>& work);

// More than a hostile file may take to load.
constexpr double kFewSeconds = 5.0;
