// One media sample of PCM rendered from a playback state.
#pragma once

#include <windows.h>
#include <mfidl.h>

#include <cstdint>

class PlaybackState;

// Renders up to `frames` frames into a new sample. Its time is
// `startReference` plus the block's sample time (frames since the last
// restart, at the settings' rate), its duration the block's, both held to
// `endReference` unless that is negative (no known end); the first block
// after a restart carries MFSampleExtension_Discontinuity. S_FALSE and no
// sample when the module has ended. Takes the playback state's lock for the
// rendering.
HRESULT RenderSample(PlaybackState& playback, std::int32_t frames, REFERENCE_TIME startReference,
                     REFERENCE_TIME endReference, IMFSample** sample);
