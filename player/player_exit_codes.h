// What tralmo_player's exit code tells its caller.
#pragma once

enum class PlayerExit : int {
    Done = 0,                // played, written or described to the end
    Usage = 1,               // bad command line
    FileNotFound = 2,        // no such file
    NotPlayable = 3,         // not a module, nor anything else DirectShow can play
    FilterNotRegistered = 4, // the extension's source filter is not registered
    Failed = 5,              // audio device, WAV file or graph failure
    Interrupted = 130,       // stopped by Ctrl+C, as shells report SIGINT (a WAV file is finished)
};
