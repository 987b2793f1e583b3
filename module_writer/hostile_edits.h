// What the hostile modules are made with: the module writer's valid modules,
// and reading and patching their bytes at the formats' own offsets.
#pragma once

#include "module_writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace module_writer::hostile {

using Bytes = std::vector<std::uint8_t>;

// Little- and big-endian fields.
std::uint32_t U16Le(const Bytes& b, std::size_t at);
std::uint32_t U32Le(const Bytes& b, std::size_t at);
void PutU16Le(Bytes& b, std::size_t at, std::uint32_t value);
void PutU32Le(Bytes& b, std::size_t at, std::uint32_t value);
void PutU16Be(Bytes& b, std::size_t at, std::uint32_t value);

void Append(Bytes& to, const Bytes& more);
void PutTag(Bytes& b, std::size_t at, const char* tag);
Bytes Erase(const Bytes& b, std::size_t from, std::size_t count);

// A valid module of eight rows, one note and a looped sample.
Bytes Simple(ModuleFormat format);
// The same with no loop, so that its header length stands (DUMB cuts a
// looped sample at its loop end before reading it).
Bytes UnloopedSimple(ModuleFormat format);
// A valid module with its tempo field, one byte or (wide) two, set to `tempo`.
Bytes WithTempo(ModuleFormat format, std::size_t field, std::uint32_t tempo, bool wide);

// Lengths of about 2^29 frames: below what overflows a byte count, far
// beyond what the file holds.
constexpr std::uint32_t kHugeFrames = 0x1FFFFFFF;

} // namespace module_writer::hostile
