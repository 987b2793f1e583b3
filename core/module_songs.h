// The songs a module holds, as DUMB finds them: the first at order 0, each
// further one at the first order holding a pattern that no song before it
// began, each played from its first order with the module's initial speed,
// tempo and volumes up to its first loop. Many game and demo modules keep
// several tunes so.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

struct DUH;
struct DUH_SIGRENDERER;

struct ModuleSong {
    std::int32_t startOrder = 0;   // the first order it plays
    std::int32_t lengthModule = 0; // module time up to its first loop
};

// Every song of `duh`, in order; the first one's length is the module's
// length as the full readers measure it. Empty for a null `duh`, a module of
// none of DUMB's tracker formats, one without an order to play, or without
// memory. Nothing when `deadline` passes first; it is looked at after each
// half minute of a song measured.
std::optional<std::vector<ModuleSong>> FindSongsBefore(DUH* duh,
                                                       std::chrono::steady_clock::time_point deadline);

// The same with no deadline: the songs of a module held for playing.
std::vector<ModuleSong> FindSongs(DUH* duh);

// A renderer of `song` from its first order, with `channels` channels, from
// `positionModule` into it (DUMB plays there silently from the song's start),
// with DUMB's end-of-song callbacks unless `looped`. Null when DUMB cannot
// start it, or when the song ends before the position, which sets
// `endedBefore` and `endModule` to where it ended.
DUH_SIGRENDERER* StartSongRenderer(DUH* duh, const ModuleSong& song, int channels,
                                   std::int32_t positionModule, bool looped, bool& endedBefore,
                                   std::int32_t& endModule);

// Arms DUMB's terminate callbacks for the first loop and for XM speed 0 on
// `renderer` (null: nothing).
void ArmEndOfSong(DUH_SIGRENDERER* renderer);
