// ProTracker-style modules with 31 samples: "M.K." for 4 channels, "6CHN"
// and "8CHN" for 6 and 8. MOD has no header speed or tempo, no volume column
// and no note-off, so those become effects.
#pragma once

#include "module_description.h"

#include <cstdint>
#include <vector>

namespace module_writer::detail {

std::vector<std::uint8_t> WriteMod(const ModuleDescription& description);

} // namespace module_writer::detail
