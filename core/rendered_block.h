// What one rendered block of PCM carries besides its bytes.
#pragma once

#include "time_base.h"

#include <cstdint>

struct RenderedBlock {
    std::int32_t Bytes = 0;         // written to the buffer, a whole number of frames
    REFERENCE_TIME SampleStart = 0; // sample time of the first frame
    REFERENCE_TIME SampleStop = 0;  // sample time just after the last frame
    REFERENCE_TIME MediaStart = 0;  // renderer position before rendering, times 152
    REFERENCE_TIME MediaStop = 0;   // renderer position after rendering, times 152
    bool Discontinuity = false;     // the first block after a restart
};
