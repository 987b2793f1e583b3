// duh_render for gains DUMB's fixed-point mixer cannot hold: DUMB mixes at
// a gain it holds and the rest is applied to its mix, which is then clipped
// to the output's bits as duh_render clips it.
#pragma once

#include "dumb_handles.h"

// Mixes up to `frames` frames at `dumbVolume`, multiplies DUMB's 24-bit mix
// by `extraGain`, and converts it to `bits` (8 or 16; 8-bit output unsigned
// when `unsignedOutput` is nonzero) into `buffer`, as duh_render converts.
// Returns the frames rendered: fewer at the end of the module, 0 after it,
// without a renderer, or without memory for the mix.
long RenderAmplified(DUH_SIGRENDERER* renderer, int bits, int unsignedOutput, float dumbVolume,
                     double extraGain, float delta, long frames, void* buffer);
