// A media source of the test's own, for what no module makes our source do:
// one PCM stream (44100 Hz, 16-bit, stereo) of silence in 4096-frame samples
// with presentation times, which delivers a given number of samples and then
// answers no further request (a source that stalls), or never runs out, while
// its presentation descriptor states a given duration; or one that never
// starts.
#pragma once

#include <windows.h>
#include <mfidl.h>

#include <cstdint>

struct ScriptedSourceScript {
    std::int64_t samplesDelivered = -1; // then requests go unanswered; -1: every request is answered
    UINT64 durationReference = 0;       // MF_PD_DURATION; 0: none stated
    bool starts = true;                 // false: Start is taken and never answered
};

// A new source with one reference, or null when it cannot be made.
IMFMediaSource* CreateScriptedMediaSource(const ScriptedSourceScript& script);
