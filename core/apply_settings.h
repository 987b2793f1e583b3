// Bounds the settings a front end will play with, hands two of them to DUMB and
// derives the values block production and the output format use.
#pragma once

#include "filter_settings.h"

#include <cstdint>

// Initialised as the default settings derive them.
struct DerivedSettings {
    std::int32_t Channels = 2;                         // 1 or 2
    std::int32_t Bits = 16;                            // 8 or 16
    float VolumeFactor = 1.0f;                         // gain handed to duh_render; 1.0 is unity
    float Delta = static_cast<float>(65536.0 / 44100); // module time (1/65536 s) per output frame
};

// Bounds `settings` in place (BoundSettings) and derives the rest from them.
// Writes dumb_it_max_to_mix and dumb_resampling_quality, which are
// process-wide: the settings applied last govern every pin and media
// source. Called under the playback lock (InitPlayback).
DerivedSettings ApplySettings(FilterSettings& settings);
