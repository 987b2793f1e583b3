/*
 * Loads a module with DUMB and renders it to its end, timing the load and the rendering
 * separately. The audio is overwritten block by block; only the times and the block count are
 * returned.
 */
#include "raw_dumb.h"

#include <dumb.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// In the filter's order.
DUH* Load(const char* path)
{
    using Loader = DUH* (*)(const char*);
    // The first loader to return a DUH wins, so the order decides when several would accept a
    // file.
    for (Loader loader : {&load_duh, &dumb_load_it, &dumb_load_xm, &dumb_load_s3m, &dumb_load_mod}) {
        if (DUH* duh = loader(path)) {
            return duh;
        }
    }
    return nullptr;
}

} // namespace

RawRun RenderWithDumb(const std::string& ansiPath, long blockFrames)
{
    constexpr int kChannels = 2;
    constexpr int kBits = 16;
    // DUMB counts time in 1/65536 second, so this is the step for one output frame, about 1.486.
    constexpr float kDelta = 65536.0f / 44100;
    // Installs the file functions through which the loaders open a path, so it must precede Load.
    dumb_register_stdfiles();
    dumb_resampling_quality = 2;
    dumb_it_max_to_mix = 256;

    RawRun run;
    const Clock::time_point loadStart = Clock::now();
    DUH* duh = Load(ansiPath.c_str());
    run.loadSeconds = SecondsSince(loadStart);
    if (duh == nullptr) {
        throw std::runtime_error(ansiPath + ": no DUMB loader takes it");
    }
    // Four bytes a frame: 1024 frames need 4096 bytes.
    std::vector<char> block(static_cast<size_t>(blockFrames) * kChannels * kBits / 8);
    const Clock::time_point renderStart = Clock::now();
    DUH_SIGRENDERER* renderer = duh_start_sigrenderer(duh, 0, kChannels, 0);
    DUMB_IT_SIGRENDERER* itRenderer = duh_get_it_sigrenderer(renderer);
    // With these callbacks a loop or a zero speed ends the signal; without them a looping module
    // would keep the render loop below going.
    dumb_it_set_loop_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
    dumb_it_set_xm_speed_zero_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
    while (duh_render(renderer, kBits, 0, 1.0f, kDelta, blockFrames, block.data()) > 0) {
        ++run.blocks;
    }
    // The renderer plays from the DUH's data, so it ends before unload_duh.
    duh_end_sigrenderer(renderer);
    run.renderSeconds = SecondsSince(renderStart);
    unload_duh(duh);
    return run;
}
