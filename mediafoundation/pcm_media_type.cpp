/*
 * Describes the PCM a playback state delivers as a Media Foundation type: the two type GUIDs
 * first, then a table of 32-bit attributes set in one loop. The type is handed out only when
 * complete, so a failure leaves *type null.
 */
#include "pcm_media_type.h"

#include "com_ptr.h"
#include "playback_state.h"

#include <mfapi.h>

HRESULT CreatePcmMediaType(const PlaybackState& playback, IMFMediaType** type)
{
    if (type == nullptr) {
        return E_POINTER;
    }
    *type = nullptr;
    ComPtr<IMFMediaType> created;
    HRESULT hr = MFCreateMediaType(created.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    // At 44100 Hz, 16-bit stereo has a block of 4 bytes, which gives 176400 bytes per second.
    const UINT32 sampleRate = static_cast<UINT32>(playback.Settings.SampleRate);
    const UINT32 blockAlignBytes = static_cast<UINT32>(playback.BlockAlign());
    struct Uint32Attribute {
        const GUID& key;
        UINT32 value;
    };
    // Unsigned arithmetic: a huge stored rate wraps instead of overflowing,
    // as in the filter's format.
    const Uint32Attribute attributes[] = {
        {MF_MT_AUDIO_NUM_CHANNELS, static_cast<UINT32>(playback.Channels)},
        {MF_MT_AUDIO_SAMPLES_PER_SECOND, sampleRate},
        {MF_MT_AUDIO_BITS_PER_SAMPLE, static_cast<UINT32>(playback.Bits)},
        {MF_MT_AUDIO_BLOCK_ALIGNMENT, blockAlignBytes},
        {MF_MT_AUDIO_AVG_BYTES_PER_SECOND, blockAlignBytes * sampleRate},
        {MF_MT_ALL_SAMPLES_INDEPENDENT, TRUE},
    };
    hr = created->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
    if (SUCCEEDED(hr)) {
        hr = created->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM);
    }
    // The check at the top also catches a failed SetGUID; the one after the loop catches the last
    // attribute.
    for (const Uint32Attribute& attribute : attributes) {
        if (FAILED(hr)) {
            return hr;
        }
        hr = created->SetUINT32(attribute.key, attribute.value);
    }
    if (FAILED(hr)) {
        return hr;
    }
    *type = created.Detach();
    return S_OK;
}
