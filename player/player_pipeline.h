// The player's one pipeline over either back-end: open the file, describe
// it, write it to a WAV file or play it to the audio device, with the
// heading, the progress line and the messages worded once.
#pragma once

#include "player_backend.h"
#include "song_list.h"
#include "time_base.h"

#include <windows.h>
#include <strmif.h>

#include <atomic>
#include <string>

// A playback that neither ends nor fails is ended with a message when its
// position is still unknown after `startReference` (it never started), when
// it stops moving for `stallReference`, or when it goes more than
// `pastEndReference` beyond a known length (without looped playback).
struct PlaybackWatchLimits {
    REFERENCE_TIME startReference = 30 * time_base::kReferencePerSecond;
    REFERENCE_TIME stallReference = 5 * time_base::kReferencePerSecond;
    REFERENCE_TIME pastEndReference = 5 * time_base::kReferencePerSecond;
};

struct RunLoopOptions {
    bool showProgress = false; // the caller has checked that the output is a console
    int consoleColumns = 0;    // the progress line fits this; 0 or below: unknown
    bool looped = false;       // LoopedPlayback is on: the stream has no end
    const std::atomic<bool>* stopRequested = nullptr;
    PlaybackWatchLimits limits;
    SongsShown songs; // the progress line names the song playing when there are several
};

// What one run of the player does with its file.
struct PlayerRun {
    std::wstring loadPath;  // the full path, for the back-end
    std::wstring shownName; // the path as the user gave it, for every message
    std::wstring wavPath;   // empty: play to the default audio device
    bool infoOnly = false;
    RunLoopOptions loop;
};

// Done (empty message), Interrupted, or the exit code and a one-line reason.
PlayerFailure RunPipeline(PlayerBackend& backend, const PlayerRun& run);

// Starts the opened back-end and runs it until it ends, fails, stops moving,
// runs past the module's end or `stopRequested` is set; draws the progress
// line (ended with a line break) when asked to. `capture`, when given, tells
// the position by the PCM it holds. Done, Interrupted, or Failed with the
// reason; `playedReference`, when given, receives the most that was played
// (negative: unknown), as the last progress line shows it.
PlayerFailure PlayToEnd(PlayerBackend& backend, const ModuleDescription& description,
                        const PcmCapture* capture, const RunLoopOptions& options,
                        REFERENCE_TIME* playedReference = nullptr);
