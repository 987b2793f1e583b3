// Impulse Tracker 2.14 modules in sample mode (no instruments): the layout
// DUMB's loader reads front to back.
#pragma once

#include "module_description.h"

#include <cstdint>
#include <vector>

namespace module_writer::detail {

std::vector<std::uint8_t> WriteIt(const ModuleDescription& description);

} // namespace module_writer::detail
