// What the native programs share: the module files named on the command
// line, and DUMB's readers tried in the playback core's order.
#pragma once

#include "module_reading.h"

#include <string>
#include <vector>

// The streaming benchmark's modules, written into `scratch`, then every
// regular file of the `count` paths named and every one under a folder
// named, in order.
std::vector<std::string> ModuleFilesNamed(const std::string& scratch, int count, char** paths);

// The file's bytes; empty when it cannot be read.
std::vector<char> ReadFileBytes(const std::string& path);
