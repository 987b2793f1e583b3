/*
 * Reads the host's song property as unsigned, then sorts it into all songs, one index or a
 * refusal.
 */
#include "song_choice_property.h"

#include "playback_state.h"
#include "song_choice.h"

#include <propvarutil.h>

HRESULT ReadSongChoice(IPropertyStore* properties, std::optional<std::int32_t>& song)
{
    song.reset();
    if (properties == nullptr) {
        return S_OK;
    }
    PROPVARIANT value;
    PropVariantInit(&value);
    HRESULT hr = properties->GetValue(PKEY_Tralmo_Song, &value);
    if (FAILED(hr)) {
        return hr;
    }
    // Drops other success codes GetValue may return.
    hr = S_OK;
    if (value.vt == VT_UI4 || value.vt == VT_I4) {
        // A negative VT_I4 wraps: -5 becomes 0xFFFFFFFB, refused below unless it equals
        // kTralmoAllSongs.
        const ULONG number = value.vt == VT_UI4 ? value.ulVal : static_cast<ULONG>(value.lVal);
        if (number == kTralmoAllSongs) {
            song = PlaybackState::kAllSongs;
        } else if (number > 0x7FFFFFFF) {
            hr = E_INVALIDARG;
        } else {
            song = static_cast<std::int32_t>(number);
        }
    } else if (value.vt != VT_EMPTY) {
        hr = E_INVALIDARG;
    }
    // Refused values get here too, since a string, say, owns memory.
    PropVariantClear(&value);
    return hr;
}
