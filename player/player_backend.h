// One back-end of the player: DirectShow or Media Foundation. The player's
// pipeline (player_pipeline.h) opens the file through it, shows what it
// describes, and runs it to the end; the back-end knows its framework and
// nothing of the command line, the texts or the run loop.
#pragma once

#include "pcm_capture.h"
#include "player_exit_codes.h"

#include <windows.h>
#include <mmreg.h>
#include <strmif.h>

#include <string>

struct PlayerFailure {
    PlayerExit exit = PlayerExit::Failed;
    std::wstring message; // one line, no line break; empty for Done and Interrupted
};

// What the file is opened for.
enum class PlayerOutput {
    AudioDevice, // played to the default audio device, in real time
    Capture,     // its PCM handed to a PcmCapture as fast as it renders
    Description, // described only
};

// What the player shows of a file.
struct ModuleDescription {
    std::wstring title;                    // empty: the source gives none
    REFERENCE_TIME durationReference = -1; // 0 or below: unknown
    bool hasFormat = false;                // false: not PCM, or not to be told
    WAVEFORMATEX format = {};
    std::wstring songMessage; // empty: none
};

enum class RunState { Playing, Ended, Failed };

// What a back-end reports each time the run loop looks.
struct PlaybackStatus {
    RunState state = RunState::Playing;
    std::wstring failure;                  // for Failed: one line
    REFERENCE_TIME positionReference = -1; // what has been played; negative: unknown
};

class PlayerBackend {
public:
    virtual ~PlayerBackend() = default;

    // What the heading adds to "playing to ..." and "writing ...": empty, or
    // " through Media Foundation".
    virtual std::wstring Through() const = 0;

    // Opens the file at `loadPath` (a full path) for `output`; messages name
    // it `shownName`, as the user gave it. With PlayerOutput::Capture the
    // PCM goes to `capture`, which outlives the back-end. False, with
    // `failure` filled in, when the file cannot be played.
    virtual bool Open(const std::wstring& loadPath, const std::wstring& shownName, PlayerOutput output,
                      PcmCapture* capture, PlayerFailure* failure) = 0;

    // The opened file's title, length, format and song message.
    virtual ModuleDescription Describe() const = 0;

    // Starts the playback or the capture. False, with `failure` filled in,
    // when it cannot start.
    virtual bool Start(PlayerFailure* failure) = 0;

    // Lets playback go on for up to `waitMilliseconds` (less when it ends or
    // fails sooner) and says where it is.
    virtual PlaybackStatus Poll(DWORD waitMilliseconds) = 0;

    // Stops playback; nothing reaches the capture afterwards.
    virtual void Stop() = 0;
};
