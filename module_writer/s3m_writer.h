// Scream Tracker 3.20 modules: unsigned PCM samples, no AdLib. Every part
// starts on a 16-byte paragraph, since the file points at parts by paragraph.
//
#pragma once

#include "module_description.h"

#include <cstdint>
#include <vector>

namespace module_writer::detail {

std::vector<std::uint8_t> WriteS3m(const ModuleDescription& description);

} // namespace module_writer::detail
