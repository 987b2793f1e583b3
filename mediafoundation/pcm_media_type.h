// The stream's one media type: uncompressed PCM as a playback state's
// settings give it (rate, channels, 8 or 16 bits).
#pragma once

#include <windows.h>
#include <mfidl.h>

class PlaybackState;

// A new media type for `playback`'s format. Reads only the settings and the
// values derived from them.
HRESULT CreatePcmMediaType(const PlaybackState& playback, IMFMediaType** type);
