/*
 * Fills a WAVEFORMATEX from the settings in force and the values derived from them.
 */
#include "pcm_format.h"

#include "playback_state.h"

WAVEFORMATEX PcmWaveFormat(const PlaybackState& playback)
{
    // One frame over all channels: two channels of 16 bits make 4 bytes, which at 44100 frames per
    // second gives 176400 bytes per second.
    const std::int32_t blockAlignBytes = playback.BlockAlign();
    const std::int32_t sampleRate = playback.SettingsInForce().SampleRate;
    const DerivedSettings derived = playback.Derived();
    WAVEFORMATEX wave = {};
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nChannels = static_cast<WORD>(derived.Channels);
    wave.nSamplesPerSec = static_cast<DWORD>(sampleRate);
    // Unsigned arithmetic: a huge stored rate wraps instead of overflowing.
    wave.nAvgBytesPerSec = static_cast<DWORD>(blockAlignBytes) * static_cast<DWORD>(sampleRate);
    wave.nBlockAlign = static_cast<WORD>(blockAlignBytes);
    wave.wBitsPerSample = static_cast<WORD>(derived.Bits);
    wave.cbSize = 0;
    return wave;
}
