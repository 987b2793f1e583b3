// Impulse Tracker 2.14 sample compression, the simplest valid way: every
// value is a delta at the widest bit width (9 bits for 8-bit samples, 17 for
// 16-bit), whose top bit is clear, so the decoder never changes width. Each
// block holds up to 0x8000 (8-bit) or 0x4000 (16-bit) frames, starts from a
// zero delta base and is stored as a 16-bit byte count, then the bits,
// least significant first.
#pragma once

#include <cstdint>
#include <vector>

namespace module_writer::detail {

// frames: signed values of the sample's depth.
std::vector<std::uint8_t> CompressItSample(const std::vector<int>& frames, bool sixteenBit);

} // namespace module_writer::detail
