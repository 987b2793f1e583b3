// The song a host asks the media source for, read from the IPropertyStore
// it gives BeginCreateObject (identifiers/song_choice.h).
#pragma once

#include <windows.h>
#include <propsys.h>

#include <cstdint>
#include <optional>

// S_OK with the song's index (PlaybackState::kAllSongs for all in a row), or
// with nothing when `properties` is null or holds no PKEY_Tralmo_Song;
// E_INVALIDARG for a value of another type than VT_UI4 or VT_I4; the
// store's own failure.
HRESULT ReadSongChoice(IPropertyStore* properties, std::optional<std::int32_t>& song);
