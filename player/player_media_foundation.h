// The player's --mf mode: the module through Media Foundation instead of
// DirectShow. The source comes from the source resolver, which finds
// tralmo_mf.dll through its byte-stream handler entry; a media session plays
// it to the streaming audio renderer, or a source reader reads its PCM into a
// WAV file. The heading, progress line, description and exit codes are those
// of the DirectShow modes.
#pragma once

#include "player_graph.h"

#include <atomic>
#include <string>

struct MediaFoundationRun {
    std::wstring loadPath; // the module's full path
    std::wstring wavPath;  // empty: play to the default audio device
    bool infoOnly = false;
    bool showProgress = false; // the caller has checked that the output is a console
    bool looped = false;       // LoopedPlayback is on: the stream has no end
    const std::atomic<bool>* stopRequested = nullptr;
};

// Done with an empty message, or the exit code and a one-line reason.
PlayerFailure RunThroughMediaFoundation(const MediaFoundationRun& run);
