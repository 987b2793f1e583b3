// The frames of a described sample, as signed values of its own bit depth
// (-128..127 or -32768..32767).
#pragma once

#include "module_description.h"

#include <vector>

namespace module_writer::detail {

std::vector<int> SampleFrames(const SampleDescription& sample);

} // namespace module_writer::detail
