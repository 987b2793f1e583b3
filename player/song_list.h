// A module file's songs as the playback core finds them, for the player's
// listing, its check of --subsong and the song its progress line names.
#pragma once

#include <windows.h>
#include <strmif.h>

#include <cstdint>
#include <string>
#include <vector>

// Each song's length in play time, as the sources' durations give it, in
// order; empty when the file has no module's extension or is no
// module DUMB reads.
std::vector<REFERENCE_TIME> SongLengthsOfFile(const std::wstring& path);

// The songs the player shows, and which it plays.
struct SongsShown {
    static constexpr std::int32_t kAll = -1;
    std::vector<REFERENCE_TIME> lengthsReference; // fewer than two: nothing is said of songs
    std::int32_t playing = 0;                     // an index into them, or kAll
};

// The index of the song playing at `positionReference`: the one chosen, or
// in a row of all songs the one the position falls in.
std::size_t SongAt(const SongsShown& songs, REFERENCE_TIME positionReference);
