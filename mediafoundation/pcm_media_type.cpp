/*
 * Builds an audio media type from a WAVEFORMATEX, handing it out only when every attribute has
 * been set. The fields are copied without checking that they agree.
 */
#include "pcm_media_type.h"

#include "com_ptr.h"

#include <mfapi.h>

HRESULT CreatePcmMediaType(const WAVEFORMATEX& wave, IMFMediaType** type)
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
    struct Uint32Attribute {
        const GUID& key;
        UINT32 value;
    };
    // For 16-bit stereo at 48000 Hz the block alignment is 4 and the average 192000 bytes per
    // second.
    const Uint32Attribute attributes[] = {
        {MF_MT_AUDIO_NUM_CHANNELS, wave.nChannels},
        {MF_MT_AUDIO_SAMPLES_PER_SECOND, wave.nSamplesPerSec},
        {MF_MT_AUDIO_BITS_PER_SAMPLE, wave.wBitsPerSample},
        {MF_MT_AUDIO_BLOCK_ALIGNMENT, wave.nBlockAlign},
        {MF_MT_AUDIO_AVG_BYTES_PER_SECOND, wave.nAvgBytesPerSec},
        {MF_MT_ALL_SAMPLES_INDEPENDENT, TRUE},
    };
    hr = created->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
    if (SUCCEEDED(hr)) {
        hr = created->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM);
    }
    for (const Uint32Attribute& attribute : attributes) {
        // Catches a failure of the GUIDs or the attribute before; the last attribute's result is
        // tested after the loop.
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
