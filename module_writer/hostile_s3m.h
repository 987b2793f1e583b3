// Malformed Scream Tracker 3 modules, one function a case.
#pragma once

#include "hostile_edits.h"

#include <cstddef>
#include <cstdint>

namespace module_writer::hostile {

constexpr std::size_t kS3mTempo = 50; // header field, one byte

Bytes S3mWithSampleRate(std::uint32_t rate);
Bytes S3mStereo16Length(std::uint32_t frames);
Bytes S3mSampleLengthHuge();

} // namespace module_writer::hostile
