// tralmo_player: plays a module as a media player would, writes it to a WAV
// file, or describes it, through DirectShow or Media Foundation. See
// PlayerUsage() for the command line.
#include "com_initialization.h"
#include "console_output.h"
#include "directshow_backend.h"
#include "file_identity.h"
#include "invocation.h"
#include "media_foundation_backend.h"
#include "player_exit_codes.h"
#include "player_options.h"
#include "player_pipeline.h"
#include "player_text.h"
#include "run_settings.h"
#include "song_choice.h"
#include "song_list.h"
#include "wav_target.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <string>

namespace {

std::atomic<bool> g_stopRequested{false};

BOOL WINAPI RequestStop(DWORD)
{
    g_stopRequested = true;
    return TRUE;
}

PlayerExit Report(PlayerExit exit, const std::wstring& message)
{
    WriteText(stderr, CommandName() + L": " + message + L"\n");
    return exit;
}

std::wstring FullPathOf(const std::wstring& path)
{
    const DWORD lengthCharacters = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (lengthCharacters == 0) {
        return path;
    }
    std::wstring full(lengthCharacters, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), lengthCharacters, &full[0], nullptr);
    if (written == 0 || written >= lengthCharacters) {
        return path;
    }
    full.resize(written);
    return full;
}

PlayerExit RunPlayer(const PlayerOptions& options)
{
    const DWORD attributes = GetFileAttributesW(options.file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Report(PlayerExit::FileNotFound, options.file + L": no such file");
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Report(PlayerExit::FileNotFound, options.file + L" is a folder, not a file");
    }
    if (!options.wavPath.empty()) {
        // The WAV file would replace the module it is rendered from.
        if (IsSameFile(options.file, options.wavPath)) {
            return Report(PlayerExit::Usage,
                          options.wavPath + L" is the file to be played; name another WAV file");
        }
        const std::wstring problem = WavTargetProblem(options.wavPath);
        if (!problem.empty()) {
            return Report(PlayerExit::Failed, problem);
        }
    }
    // Made before COM and the back-end and destroyed after them, so that
    // every filter and media source of the run reads and writes the run's
    // copy of the settings, never the user's key.
    const RunSettings runSettings(options.settingsForRun);
    if (FAILED(runSettings.Result())) {
        return Report(PlayerExit::Failed,
                      L"cannot set up this run's settings (" + HresultText(runSettings.Result()) + L")");
    }
    const ComInitialization com(COINIT_MULTITHREADED);
    if (FAILED(com.Result())) {
        return Report(PlayerExit::Failed, L"cannot initialise COM (" + HresultText(com.Result()) + L")");
    }
    PlayerRun run;
    run.loadPath = FullPathOf(options.file);
    run.shownName = options.file;
    run.wavPath = options.wavPath;
    run.infoOnly = options.infoOnly;
    run.loop.showProgress = options.showProgress && IsInteractive(stdout);
    run.loop.consoleColumns = ConsoleColumns(stdout);
    // A row of all songs ends after the last, looped playback or not.
    run.loop.looped = SettingsInForce().LoopedPlayback != 0 && !options.allSongs;
    run.loop.songs.lengthsReference = SongLengthsOfFile(run.loadPath);
    const std::size_t songCount = run.loop.songs.lengthsReference.size();
    if (options.song != 0 && static_cast<std::size_t>(options.song) > std::max<std::size_t>(songCount, 1)) {
        return Report(PlayerExit::Usage, options.file + L" holds " + std::to_wstring(songCount) +
                                             (songCount == 1 ? L" song" : L" songs") +
                                             L"; --subsong takes 1 to " + std::to_wstring(songCount));
    }
    run.loop.songs.playing = options.allSongs ? SongsShown::kAll : std::max(options.song - 1, 0);
    run.loop.stopRequested = &g_stopRequested;
    std::unique_ptr<PlayerBackend> backend;
    if (options.song != 0 || options.allSongs) {
        // The filter plays the first song only: a song chosen plays through
        // the media source, which plays any.
        backend = std::make_unique<MediaFoundationBackend>(
            options.allSongs ? kTralmoAllSongs : static_cast<ULONG>(options.song - 1));
    } else if (options.mediaFoundation) {
        backend = std::make_unique<MediaFoundationBackend>();
    } else {
        backend = std::make_unique<DirectShowBackend>();
    }
    const PlayerFailure outcome = RunPipeline(*backend, run);
    return outcome.message.empty() ? outcome.exit : Report(outcome.exit, outcome.message);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // First, so that Ctrl+C always reaches the player's own handling (which
    // finishes a WAV file).
    SetConsoleCtrlHandler(RequestStop, TRUE);
    PlayerOptions options;
    std::wstring error;
    if (!ParsePlayerOptions(argc, argv, &options, &error)) {
        return static_cast<int>(Report(PlayerExit::Usage, error + L" (--help lists the options)"));
    }
    if (options.help) {
        WriteText(stdout, PlayerUsage(CommandName()));
        return static_cast<int>(PlayerExit::Done);
    }
    try {
        return static_cast<int>(RunPlayer(options));
    } catch (const std::bad_alloc&) {
        return static_cast<int>(Report(PlayerExit::Failed, L"out of memory"));
    }
}
