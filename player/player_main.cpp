// tralmo_player: plays a module as a media player would, writes it to a WAV
// file, or describes it. See PlayerUsage() for the command line.
#include "com_initialization.h"
#include "console_output.h"
#include "file_identity.h"
#include "invocation.h"
#include "pcm_capture.h"
#include "player_exit_codes.h"
#include "player_graph.h"
#include "player_media_foundation.h"
#include "player_options.h"
#include "player_text.h"
#include "run_settings.h"
#include "wav_file_writer.h"
#include "wav_target.h"

#include <windows.h>
#include <dshow.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <string>

namespace {

constexpr REFERENCE_TIME kReferencePerMillisecond = 10000;
constexpr REFERENCE_TIME kReferencePerSecond = 10000000;
constexpr long kEventWaitMilliseconds = 200;
constexpr int kBarWidthCharacters = 30;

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

// The filter reports no length (0) when it loaded without measuring one.
std::wstring DurationText(REFERENCE_TIME durationReference)
{
    return durationReference <= 0 ? std::wstring(L"unknown") : TimeText(durationReference);
}

PlayerExit PrintInfo(const PlayerGraph& graph, const FilterSettings& settings)
{
    std::wstring text = L"Title:    " + graph.Title() + L"\n";
    text += L"Duration: " + DurationText(graph.DurationReference()) + L"\n";
    WAVEFORMATEX format = {};
    text +=
        L"Format:   " + (graph.PcmFormat(&format) ? PcmFormatText(format) : std::wstring(L"unknown")) + L"\n";
    const std::wstring message = graph.SongMessage();
    text +=
        message.empty() ? std::wstring(L"Message:  none\n") : L"Message:\n" + IndentedLines(message, L"  ");
    text += L"Settings:\n" + SettingsText(settings);
    WriteText(stdout, text);
    return PlayerExit::Done;
}

void PrintHeading(const PlayerGraph& graph, const std::wstring& destination)
{
    std::wstring text = graph.Title() + L"\n  duration " + DurationText(graph.DurationReference());
    WAVEFORMATEX format = {};
    if (graph.PcmFormat(&format)) {
        text += L", " + PcmFormatText(format);
    }
    text += L"\n  " + destination + L"\n";
    WriteText(stdout, text);
}

// Runs the graph until the stream ends, the user interrupts or the capture
// fails; draws the progress line on a console. With looped playback the
// stream has no end and its position runs past the module's length, so the
// line shows only how much has been played.
PlayerExit RunToEnd(const PlayerGraph& graph, const PcmCapture* capture, const WAVEFORMATEX& format,
                    bool showProgress, bool looped)
{
    HRESULT hr = graph.Control()->Run();
    if (FAILED(hr)) {
        return Report(PlayerExit::Failed, L"cannot start playback (" + HresultText(hr) + L")");
    }
    const ULONGLONG startMilliseconds = GetTickCount64();
    const REFERENCE_TIME durationReference = graph.DurationReference();
    PlayerExit exit = PlayerExit::Done;
    std::wstring failure;
    bool ended = false;
    while (!ended) {
        long code = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        if (graph.Events()->GetEvent(&code, &first, &second, kEventWaitMilliseconds) == S_OK) {
            // The parameters are plain values for the codes we read.
            graph.Events()->FreeEventParams(code, first, second);
            if (code == EC_COMPLETE || code == EC_USERABORT) {
                ended = true;
            } else if (code == EC_ERRORABORT || code == EC_STREAM_ERROR_STOPPED) {
                exit = PlayerExit::Failed;
                failure = L"playback failed (" + HresultText(static_cast<HRESULT>(first)) + L")";
                ended = true;
            }
        }
        if (g_stopRequested && !ended) {
            exit = PlayerExit::Interrupted;
            ended = true;
        }
        if (capture != nullptr && FAILED(capture->WriteResult())) {
            exit = PlayerExit::Failed;
            failure = L"cannot write the WAV file (" + HresultText(capture->WriteResult()) + L")";
            ended = true;
        }
        if (showProgress) {
            REFERENCE_TIME positionReference = graph.PositionReference();
            if (capture != nullptr && format.nAvgBytesPerSec != 0) {
                positionReference = static_cast<REFERENCE_TIME>(capture->CapturedBytes() *
                                                                kReferencePerSecond / format.nAvgBytesPerSec);
            }
            const REFERENCE_TIME elapsedReference =
                static_cast<REFERENCE_TIME>(GetTickCount64() - startMilliseconds) * kReferencePerMillisecond;
            const std::wstring line = looped ? LoopedProgressLine(positionReference, elapsedReference)
                                             : ProgressLine(positionReference, durationReference,
                                                            elapsedReference, kBarWidthCharacters);
            WriteText(stdout, L"\r" + line);
        }
    }
    graph.Control()->Stop();
    if (showProgress) {
        WriteText(stdout, L"\n");
    }
    if (exit == PlayerExit::Failed) {
        return Report(exit, failure);
    }
    return exit;
}

// What every mode needs to know of the run.
struct Run {
    const PlayerOptions& options;
    std::wstring loadPath; // the full path, for the filter
    bool looped;
};

PlayerExit PlayToAudioDevice(const Run& run)
{
    PlayerGraph graph;
    PlayerFailure failure;
    if (!graph.Build(run.loadPath, run.options.file, PlayerOutput::AudioDevice, nullptr, &failure)) {
        return Report(failure.exit, failure.message);
    }
    PrintHeading(graph, AudioDeviceDescription());
    const WAVEFORMATEX noCapture = {};
    return RunToEnd(graph, nullptr, noCapture, run.options.showProgress && IsInteractive(stdout), run.looped);
}

PlayerExit WriteWav(const Run& run)
{
    const std::wstring& wavPath = run.options.wavPath;
    // The writer and the capture outlive the graph, which references the capture.
    WavFileWriter writer;
    PcmCapture capture(writer);
    PlayerExit exit = PlayerExit::Done;
    WAVEFORMATEX format = {};
    {
        PlayerGraph graph;
        PlayerFailure failure;
        if (!graph.Build(run.loadPath, run.options.file, PlayerOutput::Capture, &capture, &failure)) {
            return Report(failure.exit, failure.message);
        }
        if (!graph.PcmFormat(&format)) {
            return Report(PlayerExit::NotPlayable, L"the stream's format is not PCM");
        }
        const HRESULT hr = writer.Create(wavPath, format);
        if (FAILED(hr)) {
            return Report(PlayerExit::Failed, WavCreateFailure(wavPath, hr));
        }
        PrintHeading(graph, L"writing " + wavPath);
        exit =
            RunToEnd(graph, &capture, format, run.options.showProgress && IsInteractive(stdout), run.looped);
    }
    // An interrupted run still leaves a whole WAV file of what was written.
    const HRESULT hr = writer.Finish();
    if (exit != PlayerExit::Failed && FAILED(hr)) {
        return Report(PlayerExit::Failed, L"cannot finish " + wavPath + L" (" + HresultText(hr) + L")");
    }
    if (exit != PlayerExit::Failed && format.nBlockAlign != 0) {
        const unsigned long long frames = writer.DataBytes() / format.nBlockAlign;
        const REFERENCE_TIME lengthReference =
            static_cast<REFERENCE_TIME>(frames * kReferencePerSecond / format.nSamplesPerSec);
        WriteText(stdout, L"wrote " + std::to_wstring(frames) + L" frames (" + TimeText(lengthReference) +
                              L") to " + wavPath + L"\n");
    }
    return exit;
}

PlayerExit Describe(const Run& run)
{
    PlayerGraph graph;
    PlayerFailure failure;
    if (!graph.Build(run.loadPath, run.options.file, PlayerOutput::Capture, nullptr, &failure)) {
        return Report(failure.exit, failure.message);
    }
    return PrintInfo(graph, SettingsInForce());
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
    const std::wstring loadPath = FullPathOf(options.file);
    const ComInitialization com(COINIT_MULTITHREADED);
    if (FAILED(com.Result())) {
        return Report(PlayerExit::Failed, L"cannot initialise COM (" + HresultText(com.Result()) + L")");
    }
    // Made before the filter and destroyed after it (the graph lives in the
    // modes below), so that the user's values are back once the filter has
    // written its own.
    const RunSettings runSettings(options.settingsForRun);
    if (FAILED(runSettings.Result())) {
        return Report(PlayerExit::Failed,
                      L"cannot write this run's settings (" + HresultText(runSettings.Result()) + L")");
    }
    const Run run{options, loadPath, SettingsInForce().LoopedPlayback != 0};
    if (options.mediaFoundation) {
        const MediaFoundationRun mediaFoundationRun{
            loadPath,   options.wavPath, options.infoOnly, options.showProgress && IsInteractive(stdout),
            run.looped, &g_stopRequested};
        const PlayerFailure outcome = RunThroughMediaFoundation(mediaFoundationRun);
        return outcome.message.empty() ? outcome.exit : Report(outcome.exit, outcome.message);
    }
    if (options.infoOnly) {
        return Describe(run);
    }
    if (!options.wavPath.empty()) {
        return WriteWav(run);
    }
    return PlayToAudioDevice(run);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // First, so that Ctrl+C always reaches the player's own handling (which
    // puts the user's settings back and finishes a WAV file).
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
