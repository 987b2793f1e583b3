// The PCM format a playback state plays in, as the WAVEFORMATEX both front
// ends describe their output with.
#pragma once

#include <windows.h>
#include <mmreg.h>

class PlaybackState;

// PCM at the state's SampleRate, Channels and Bits. Reads only the settings
// and what InitPlayback derived from them, which nothing changes afterwards.
WAVEFORMATEX PcmWaveFormat(const PlaybackState& playback);
