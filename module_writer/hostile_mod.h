// Malformed ProTracker-style modules, one function a case.
#pragma once

#include "hostile_edits.h"

namespace module_writer::hostile {

Bytes ModFlt8();
Bytes ModSampleLengthLongest();

} // namespace module_writer::hostile
