// FastTracker II 1.04 modules: one instrument per sample, no envelopes.
//
#pragma once

#include "module_description.h"

#include <cstdint>
#include <vector>

namespace module_writer::detail {

std::vector<std::uint8_t> WriteXm(const ModuleDescription& description);

} // namespace module_writer::detail
