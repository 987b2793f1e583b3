// tralmo_player's command line.
#pragma once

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
    bool showProgress = true;     // the progress line, when the output is a console
    bool help = false;
    // In the order given; a later one for the same value wins.
    std::vector<SettingForRun> settingsForRun;
};

// Fills `options` from the arguments after the program name. False, with a
// one-line reason in `error`, when the command line is not understood.
bool ParsePlayerOptions(int argc, const wchar_t* const* argv, PlayerOptions* options, std::wstring* error);

// The usage text, several lines, ending with a line break. `commandName` is
// the command as the user invoked it.
std::wstring PlayerUsage(const std::wstring& commandName);
