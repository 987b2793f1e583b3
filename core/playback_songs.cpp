// The playback state's songs: finding them, choosing one or all, and playing
// a song other than the first, which DUMB starts from its first order rather
// than from the module's checkpoints.
#include "playback_state.h"

#include <dumb.h>

#include <algorithm>
#include <cassert>
#include <cstdint>

// Searches once per module, as the search measures each song. An empty result counts as found too;
// AdoptModule clears the flag along with the list.
void PlaybackState::FindSongsOnce()
{
    assert(Lock.IsHeldByCurrentThread());
    if (songsFound_ || Loaded == 0) {
        return;
    }
    songs_ = FindSongs(Duh.get());
    songsFound_ = true;
}

std::vector<ModuleSong> PlaybackState::Songs()
{
    ScopedLock lock(Lock);
    FindSongsOnce();
    return songs_;
}

HRESULT PlaybackState::ChooseSong(std::int32_t song)
{
    ScopedLock lock(Lock);
    if (Loaded == 0) {
        return E_UNEXPECTED;
    }
    FindSongsOnce();
    const auto count = static_cast<std::int32_t>(songs_.size());
    if (song != kAllSongs && (song < 0 || song >= count)) {
        return E_INVALIDARG;
    }
    // The range check lets kAllSongs through, but with no songs there would be no entry for
    // StartSong or SongPosition to index.
    if (song == kAllSongs && count == 0) {
        return E_INVALIDARG;
    }
    chosenSong_ = song;
    playingSong_ = song == kAllSongs ? 0 : song;
    songOffsetModule_ = 0;
    if (song == kAllSongs) {
        std::int64_t total = 0;
        for (const ModuleSong& each : songs_) {
            total += each.lengthModule;
        }
        // Summed in 64 bits and capped, so that a long row of songs cannot overflow into a
        // negative Length.
        Length = static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
    } else {
        Length = songs_[static_cast<std::size_t>(song)].lengthModule;
    }
    // Comes after the choice and Length are set, since the restart reads both. It takes Lock again
    // on the same thread, so the lock has to be re-entrant.
    RestartAt(0);
    // A start, not a seek: as after a load.
    Discontinuity = 0;
    return S_OK;
}

bool PlaybackState::StartSong(std::int32_t index, std::int32_t positionModule)
{
    assert(Lock.IsHeldByCurrentThread());
    Renderer.reset();
    playingSong_ = index;
    // Looping applies to a single chosen song only: in a row, a song that never ended would keep
    // the next from starting.
    const bool looped = chosenSong_ != kAllSongs && Settings.LoopedPlayback != 0;
    if (index == 0) {
        // The first song starts from the module's checkpoints.
        Renderer.reset(StartRenderer(positionModule));
        if (Renderer && !looped) {
            ArmEndOfSong(Renderer.get());
        }
    } else {
        bool endedBefore = false;
        std::int32_t endModule = 0;
        Renderer.reset(StartSongRenderer(Duh.get(), songs_[static_cast<std::size_t>(index)], Channels,
                                         positionModule, looped, endedBefore, endModule));
        if (endedBefore) {
            // endModule counts from the song's start, while EndPositionModule counts from the
            // start of the row.
            EndPositionModule = songOffsetModule_ + endModule;
        }
    }
    return Renderer != nullptr;
}

void PlaybackState::RestartSongsAt(std::int32_t positionModule)
{
    assert(Lock.IsHeldByCurrentThread());
    Renderer.reset();
    const bool looped = chosenSong_ != kAllSongs && Settings.LoopedPlayback != 0;
    // No renderer is started at or past the end; ModulePosition then reports EndPositionModule.
    if (!looped && positionModule >= Length) {
        EndPositionModule = Length;
        return;
    }
    if (chosenSong_ != kAllSongs) {
        songOffsetModule_ = 0;
        StartSong(chosenSong_, positionModule);
        return;
    }
    std::int32_t index = 0;
    std::int32_t offsetModule = 0;
    // With lengths 1000, 500 and 800, position 1200 skips the first song and starts the second at
    // 200; exactly 1000 starts the second at 0. The last song is never skipped.
    while (index + 1 < static_cast<std::int32_t>(songs_.size()) &&
           positionModule - offsetModule >= songs_[static_cast<std::size_t>(index)].lengthModule) {
        offsetModule += songs_[static_cast<std::size_t>(index)].lengthModule;
        ++index;
    }
    songOffsetModule_ = offsetModule;
    StartSong(index, positionModule - offsetModule);
}

bool PlaybackState::StartNextSong()
{
    assert(Lock.IsHeldByCurrentThread());
    if (playingSong_ + 1 >= static_cast<std::int32_t>(songs_.size())) {
        return false;
    }
    // Must precede StartSong, which changes playingSong_. The measured length is added, not the
    // renderer's position, so offsets agree with those RestartSongsAt computes.
    songOffsetModule_ += songs_[static_cast<std::size_t>(playingSong_)].lengthModule;
    return StartSong(playingSong_ + 1, 0);
}

// Needs a Renderer; ModulePosition checks for one before it calls this.
std::int32_t PlaybackState::SongPosition() const
{
    assert(Lock.IsHeldByCurrentThread());
    std::int32_t inSongModule = duh_sigrenderer_get_position(Renderer.get());
    const bool looped = chosenSong_ != kAllSongs && Settings.LoopedPlayback != 0;
    // Each frame's step in module time is rounded, so the position at a
    // song's end may pass its measured length by a few milliseconds.
    const std::int32_t songLength = songs_[static_cast<std::size_t>(playingSong_)].lengthModule;
    // In a row, a song of length 1000 that stops at 1003 would otherwise report 1003 and the next
    // one start back at 1000.
    if (!looped && inSongModule > songLength) {
        inSongModule = songLength;
    }
    return songOffsetModule_ + inSongModule;
}

std::int32_t PlaybackState::ChosenSong() const
{
    ScopedLock lock(Lock);
    return chosenSong_;
}

// An index into the songs even when ChosenSong gives kAllSongs; it moves on as the row plays.
std::int32_t PlaybackState::SongPlaying() const
{
    ScopedLock lock(Lock);
    return playingSong_;
}
