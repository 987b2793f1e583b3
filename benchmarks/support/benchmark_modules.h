// The modules the streaming benchmark plays when none are named: written by
// our module writer, every channel busy, a few minutes long, one of them ten.
#pragma once

#include "module_description.h"

#include <string>
#include <vector>

struct BenchmarkModule {
    std::string name;
    std::string ansiPath;
};

struct BenchmarkModuleDescription {
    std::string name; // the file name, with its extension
    module_writer::ModuleDescription description;
};

std::vector<BenchmarkModuleDescription> BenchmarkModuleDescriptions();

// Writes them into `folder`.
std::vector<BenchmarkModule> WriteBenchmarkModules(const std::string& folder);

#ifdef _WIN32
// A path from the command line or the module list, as the wide name Load and
// MFCreateFile take.
std::wstring WideFromAnsi(const std::string& ansi);
#endif
