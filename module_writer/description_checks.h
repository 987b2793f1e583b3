// Checks a module description against what a format can hold, so the writer
// refuses a description instead of writing a file that means something else.
#pragma once

#include "module_description.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace module_writer::detail {

[[noreturn]] inline void Reject(const std::string& why)
{
    throw std::invalid_argument("module writer: " + why);
}

inline void Require(bool holds, const std::string& why)
{
    if (!holds) {
        Reject(why);
    }
}

struct FormatLimits {
    const char* name;
    std::size_t titleBytes;
    std::size_t sampleNameBytes;
    int maxSamples;
    int maxChannels;
    int maxRows;
    int maxNote;
};

// An order as IT and S3M store it: the pattern number, 254 for a skip
// marker, 255 for an end marker.
inline unsigned StoredOrder(int order)
{
    if (order == kSkipOrder) {
        return 254;
    }
    if (order == kEndOrder) {
        return 255;
    }
    return static_cast<unsigned>(order);
}

// What every format checks; each writer adds its own rules.
void CheckDescription(const ModuleDescription& description, const FormatLimits& limits);

} // namespace module_writer::detail
