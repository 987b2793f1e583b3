// How many frames a block of PCM holds: the one rule for the BufferSize
// setting, which both front ends follow.
#pragma once

#include "filter_settings.h"

#include <algorithm>
#include <cstdint>

namespace block_frames {

// Frames per block where neither the setting nor the consumer asks for a number.
constexpr std::int32_t kDefaultFrames = FilterSettings{}.BufferSize;

// BufferSize (`bufferSizeFrames`) is the least number of frames per block;
// 0 or below sets no least number of its own. A block is then as long as the
// consumer asks (`askedFrames`), and kDefaultFrames where it asks for nothing
// (`askedFrames` 0 or below). In 64 bits, so that turning a large answer
// into bytes cannot overflow.
constexpr std::int64_t FramesPerBlock(std::int32_t bufferSizeFrames, std::int64_t askedFrames)
{
    if (askedFrames <= 0) {
        return bufferSizeFrames > 0 ? bufferSizeFrames : kDefaultFrames;
    }
    return std::max<std::int64_t>(askedFrames, bufferSizeFrames);
}

} // namespace block_frames
