// The modules the streaming benchmark plays when none are named: written by
// our module writer, every channel busy, a few minutes long, one of them ten.
#pragma once

#include <string>
#include <vector>

struct BenchmarkModule {
    std::string name;
    std::string ansiPath;
};

// Writes them into `folder`.
std::vector<BenchmarkModule> WriteBenchmarkModules(const std::string& folder);

#ifdef _WIN32
// A path from the command line or the module list, as the wide name Load and
// MFCreateFile take.
std::wstring WideFromAnsi(const std::string& ansi);
#endif
