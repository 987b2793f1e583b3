#include "bounded_length.h"

#include "dumb_handles.h"

#include <dumb.h>
#include <internal/it.h>

#include <algorithm>

namespace {

// dumb_it_build_checkpoints (our patched DUMB's itrender.c) measures in steps
// of this many module time units, and after each step stops at the longest
// length a position holds or once the mixing work done reaches a bound; the
// same steps and checks give the same length.
constexpr long kCheckpointIntervalModule = 30 * 65536;
constexpr long kLongestLengthModule = 0x7FFFFFFFL;
constexpr unsigned long kMeasuringWork = 1UL << 22;

// The deadline is looked at this often within a step: 10 s of even a busy
// module render silently in a few milliseconds.
constexpr long kDeadlineCheckModule = 10 * 65536;

constexpr int kSignal = 0;
constexpr int kOneChannel = 1;
constexpr float kUnitVolume = 1.0f;
constexpr float kOneModuleUnitPerSample = 1.0f;

} // namespace

std::optional<std::int32_t> MeasureLengthBefore(DUH* duh, std::chrono::steady_clock::time_point deadline)
{
    if (duh == nullptr || duh_get_it_sigdata(duh) == nullptr) {
        return std::nullopt;
    }
    SigrendererHandle renderer(duh_start_sigrenderer(duh, kSignal, kOneChannel, 0));
    DUMB_IT_SIGRENDERER* itRenderer = duh_get_it_sigrenderer(renderer.get());
    if (itRenderer == nullptr) {
        return std::nullopt;
    }
    dumb_it_set_loop_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
    dumb_it_set_xm_speed_zero_callback(itRenderer, &dumb_it_callback_terminate, nullptr);

    long measuredModule = 0;
    for (;;) {
        const long intervalModule =
            std::min(kCheckpointIntervalModule, kLongestLengthModule - measuredModule);
        long intervalDoneModule = 0;
        while (intervalDoneModule < intervalModule) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return std::nullopt;
            }
            const long stepModule = std::min(kDeadlineCheckModule, intervalModule - intervalDoneModule);
            // No sample buffer: DUMB advances the song without mixing.
            const long ranModule = duh_sigrenderer_generate_samples(
                renderer.get(), kUnitVolume, kOneModuleUnitPerSample, stepModule, nullptr);
            intervalDoneModule += ranModule;
            if (ranModule < stepModule) {
                return static_cast<std::int32_t>(measuredModule + intervalDoneModule);
            }
        }
        measuredModule += intervalModule;
        if (intervalModule < kCheckpointIntervalModule || itRenderer->work >= kMeasuringWork) {
            return static_cast<std::int32_t>(measuredModule);
        }
    }
}
