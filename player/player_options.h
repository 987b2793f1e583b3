// tralmo_player's command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A filter setting for this run only: the registry value's name and its value.
struct SettingForRun {
    const char* valueName;
    std::int32_t value;
};

struct PlayerOptions {
    std::wstring file;
    std::wstring wavPath;         // empty: play to the default audio device
    bool infoOnly = false;        // print what the file holds and stop
    bool mediaFoundation = false; // --mf: through Media Foundation instead of DirectShow
    std::int32_t song = 0;        // --subsong N: N, from 1; 0: not given
    bool allSongs = false;        // --all-songs: every song in a row
    bool showProgress = true;     // the progress line, when the output is a console
    bool help = false;
    // In the order given; a later one for the same value wins.
    std::vector<SettingForRun> settingsForRun;
};

// An option of the command line, and whether a value follows it: the table
// of player_options.def, which scripts/play.sh reads too.
struct PlayerOptionName {
    const wchar_t* option;
    bool takesValue;
};

extern const PlayerOptionName kPlayerOptionNames[];
extern const std::size_t kPlayerOptionCount;

// The table's entry for `argument`, or null when it is no option of ours.
const PlayerOptionName* FindPlayerOption(const std::wstring& argument);

// Fills `options` from the arguments after the program name. False, with a
// one-line reason in `error`, when the command line is not understood.
bool ParsePlayerOptions(int argc, const wchar_t* const* argv, PlayerOptions* options, std::wstring* error);

// The usage text, several lines, ending with a line break. `commandName` is
// the command as the user invoked it.
std::wstring PlayerUsage(const std::wstring& commandName);
