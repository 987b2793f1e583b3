// Writes small, valid tracker modules from a short description, so that every
// test can make exactly the module it needs. Plain C++: it builds for Windows
// (the tests and the benchmark) and natively (the demo tune and the fuzzer's
// seeds) alike.
//
// A description the target format cannot hold (a MOD with 16-bit samples, an
// XM with a song message, a note on a channel the module lacks, ...) makes the
// writer throw std::invalid_argument naming the problem; it never writes a file
// that says something other than what was asked.
#pragma once

#include "module_description.h"

#include <cstdint>
#include <string>
#include <vector>

namespace module_writer {

// The file name extension of a format, with its dot: ".it", ".xm", ...
const char* ExtensionOf(ModuleFormat format);

// The file's bytes.
std::vector<std::uint8_t> WriteModule(const ModuleDescription& description);

// Writes the module to dir/name and returns the full path.
std::string WriteModuleFile(const ModuleDescription& description, const std::string& dir,
                            const std::string& name);

// Writes raw bytes to dir/name and returns the full path.
std::string WriteBytesFile(const std::vector<std::uint8_t>& bytes, const std::string& dir,
                           const std::string& name);

// The note that plays a sample at its c5Rate: 60 (C-5) for IT, 48 (C-4) for
// XM, S3M and MOD, each format's own middle C.
int MiddleCNote(ModuleFormat format);

// A module that plays one note on channel 0 and ends after `rows` rows at the
// given speed and tempo (a row lasts speed * 2.5 / tempo seconds). Its sample
// is looped, so the note sounds to the end. Rows are split into patterns of at
// most 64, played in order.
ModuleDescription SimpleModule(ModuleFormat format, int rows = 16, int speed = 6, int tempo = 125);

// The same, but its last row jumps back to order 0: it loops forever.
ModuleDescription LoopingModule(ModuleFormat format, int rows = 16, int speed = 6, int tempo = 125);

// Seconds a SimpleModule of these figures lasts.
double SimpleModuleSeconds(int rows, int speed, int tempo);

} // namespace module_writer
