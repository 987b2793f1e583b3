// tralmo_player: plays a module as a media player would, writes it to a WAV
// file, or describes it. See PlayerUsage() for the command line.
#include "com_initialization.h"
#include "console_output.h"
#include "file_identity.h"
#include "pcm_capture.h"
#include "player_exit_codes.h"
#include "player_graph.h"
#include "player_options.h"
#include "player_text.h"
#include "wav_file_writer.h"

#include <windows.h>
#include <dshow.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <string>

namespace {

// REFERENCE_TIME counts units of 100 ns, so 1 ms is 10,000 of them and 1 s is 10,000,000.
constexpr REFERENCE_TIME kReferencePerMillisecond = 10000;
constexpr REFERENCE_TIME kReferencePerSecond = 10000000;
constexpr long kEventWaitMilliseconds = 200;
constexpr int kBarWidthCharacters = 30;

// Set by the console handler and polled by RunToEnd. It is never cleared, so a Ctrl+C that arrives
// while the graph is still being built ends the run on the loop's first pass.
std::atomic<bool> g_stopRequested{false};

// Windows calls this on a thread of its own, hence the atomic flag. Returning TRUE keeps Ctrl+C
// from ending the process at once, which leaves RunToEnd time to stop the graph and WriteWav time
// to finish the file.
BOOL WINAPI RequestStop(DWORD)
{
    g_stopRequested = true;
    return TRUE;
}

// Hands `exit` back so that callers can report and return in one statement. Messages go to stderr
// and stay out of redirected output.
PlayerExit Report(PlayerExit exit, const std::wstring& message)
{
    WriteText(stderr, L"tralmo_player: " + message + L"\n");
    return exit;
}

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Falls back to the path as given when Windows cannot expand it.
std::wstring FullPathOf(const std::wstring& path)
{
    const DWORD lengthCharacters = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (lengthCharacters == 0) {
        return path;
    }
    // The measuring call counts the terminator, the filling call does not: for C:\a.it they return
    // 8 and 7, and the resize drops the spare character.
    std::wstring full(lengthCharacters, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), lengthCharacters, &full[0], nullptr);
    // A result that no longer fits means the full path grew between the two calls, for instance
    // through a change of the current directory.
    if (written == 0 || written >= lengthCharacters) {
        return path;
    }
    full.resize(written);
    return full;
}

// Any negative duration stands for an unknown one; zero is still printed as a time.
std::wstring DurationText(REFERENCE_TIME durationReference)
{
    return durationReference < 0 ? std::wstring(L"unknown") : TimeText(durationReference);
}

PlayerExit PrintInfo(const PlayerGraph& graph)
{
    std::wstring text = L"Title:    " + graph.Title() + L"\n";
    text += L"Duration: " + DurationText(graph.DurationReference()) + L"\n";
    WAVEFORMATEX format = {};
    text +=
        L"Format:   " + (graph.PcmFormat(&format) ? PcmFormatText(format) : std::wstring(L"unknown")) + L"\n";
    const std::wstring message = graph.SongMessage();
    text +=
        message.empty() ? std::wstring(L"Message:  none\n") : L"Message:\n" + IndentedLines(message, L"  ");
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
// fails; draws the progress line on a console.
PlayerExit RunToEnd(const PlayerGraph& graph, const PcmCapture* capture, const WAVEFORMATEX& format,
                    bool showProgress)
{
    // Run may return S_FALSE while the graph is still changing state; FAILED lets that pass as a
    // start.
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
        // Waits 200 ms at most, so the stop flag, the capture and the progress line are looked at
        // even when the graph sends no events. Each pass takes one event.
        if (graph.Events()->GetEvent(&code, &first, &second, kEventWaitMilliseconds) == S_OK) {
            // The parameters are plain values for the codes we read.
            graph.Events()->FreeEventParams(code, first, second);
            // An abort by the user counts as a normal end and leaves `exit` at Done, as does the
            // stop flag below.
            if (code == EC_COMPLETE || code == EC_USERABORT) {
                ended = true;
            } else if (code == EC_ERRORABORT || code == EC_STREAM_ERROR_STOPPED) {
                // For both of these codes the first parameter carries the HRESULT of the failure.
                exit = PlayerExit::Failed;
                failure = L"playback failed (" + HresultText(static_cast<HRESULT>(first)) + L")";
                ended = true;
            }
        }
        if (g_stopRequested) {
            ended = true;
        }
        // Checked after the event, so a failed write turns even a completed run into a failure,
        // and its message replaces one from the graph.
        if (capture != nullptr && FAILED(capture->WriteResult())) {
            exit = PlayerExit::Failed;
            failure = L"cannot write the WAV file (" + HresultText(capture->WriteResult()) + L")";
            ended = true;
        }
        if (showProgress) {
            REFERENCE_TIME positionReference = graph.PositionReference();
            // When capturing, the position comes from the bytes received. At 176,400 bytes per
            // second, 88,200 bytes give 88,200 * 10,000,000 / 176,400 = 5,000,000, or half a
            // second. Multiplying first keeps the fraction.
            if (capture != nullptr && format.nAvgBytesPerSec != 0) {
                positionReference = static_cast<REFERENCE_TIME>(capture->CapturedBytes() *
                                                                kReferencePerSecond / format.nAvgBytesPerSec);
            }
            const REFERENCE_TIME elapsedReference =
                static_cast<REFERENCE_TIME>(GetTickCount64() - startMilliseconds) * kReferencePerMillisecond;
            WriteText(stdout, L"\r" + ProgressLine(positionReference, durationReference, elapsedReference,
                                                   kBarWidthCharacters));
        }
    }
    // Every way out of the loop passes here, so the graph is stopped before the caller destroys it
    // or finishes the WAV file.
    graph.Control()->Stop();
    if (showProgress) {
        // The progress line has no line end of its own; without this one a failure message would
        // continue it.
        WriteText(stdout, L"\n");
    }
    if (exit != PlayerExit::Done) {
        return Report(exit, failure);
    }
    return exit;
}

PlayerExit PlayToAudioDevice(const PlayerOptions& options, const std::wstring& path)
{
    PlayerGraph graph;
    PlayerFailure failure;
    if (!graph.Build(path, PlayerOutput::AudioDevice, nullptr, &failure)) {
        return Report(failure.exit, failure.message);
    }
    PrintHeading(graph, L"playing to the default audio device");
    // Stays zeroed: without a capture, RunToEnd takes the position from the graph and does not
    // read the format.
    const WAVEFORMATEX noCapture = {};
    return RunToEnd(graph, nullptr, noCapture, options.showProgress && IsInteractive(stdout));
}

PlayerExit WriteWav(const PlayerOptions& options, const std::wstring& path)
{
    // The writer and the capture outlive the graph, which references the capture.
    WavFileWriter writer;
    PcmCapture capture(writer);
    PlayerExit exit = PlayerExit::Done;
    WAVEFORMATEX format = {};
    {
        // Lives in an inner block so that the graph is gone before Finish() completes the file.
        PlayerGraph graph;
        PlayerFailure failure;
        if (!graph.Build(path, PlayerOutput::Capture, &capture, &failure)) {
            return Report(failure.exit, failure.message);
        }
        if (!graph.PcmFormat(&format)) {
            return Report(PlayerExit::NotPlayable, L"the stream's format is not PCM");
        }
        // Created only once the graph is built, since the format is known then, and before it
        // runs, so the file is ready for the first sample. A module that cannot be played leaves
        // no WAV file behind.
        const HRESULT hr = writer.Create(options.wavPath, format);
        if (FAILED(hr)) {
            return Report(PlayerExit::Failed,
                          L"cannot create " + options.wavPath + L" (" + HresultText(hr) + L")");
        }
        PrintHeading(graph, L"writing " + options.wavPath);
        exit = RunToEnd(graph, &capture, format, options.showProgress && IsInteractive(stdout));
    }
    // Called after a failed run too, but its own error is reported only if the run succeeded, so
    // the first failure is the one shown. An interrupted run returns Done, and the part written so
    // far is reported as usual.
    const HRESULT hr = writer.Finish();
    if (exit == PlayerExit::Done && FAILED(hr)) {
        return Report(PlayerExit::Failed,
                      L"cannot finish " + options.wavPath + L" (" + HresultText(hr) + L")");
    }
    if (exit == PlayerExit::Done && format.nBlockAlign != 0) {
        const unsigned long long frames = writer.DataBytes() / format.nBlockAlign;
        // With 4-byte frames at 44,100 Hz, 88,200 data bytes are 22,050 frames, which make
        // 5,000,000 units: half a second.
        const REFERENCE_TIME lengthReference =
            static_cast<REFERENCE_TIME>(frames * kReferencePerSecond / format.nSamplesPerSec);
        WriteText(stdout, L"wrote " + std::to_wstring(frames) + L" frames (" + TimeText(lengthReference) +
                              L") to " + options.wavPath + L"\n");
    }
    return exit;
}

PlayerExit Describe(const std::wstring& path)
{
    PlayerGraph graph;
    PlayerFailure failure;
    // Built for capture but without a capture object: the graph is only queried and never run.
    if (!graph.Build(path, PlayerOutput::Capture, nullptr, &failure)) {
        return Report(failure.exit, failure.message);
    }
    return PrintInfo(graph);
}

PlayerExit RunPlayer(const PlayerOptions& options)
{
    if (!FileExists(options.file)) {
        return Report(PlayerExit::FileNotFound, options.file + L": no such file");
    }
    // The WAV file would replace the module it is rendered from.
    if (!options.wavPath.empty() && IsSameFile(options.file, options.wavPath)) {
        return Report(PlayerExit::Usage,
                      options.wavPath + L" is the file to be played; name another WAV file");
    }
    // Declared before the calls that build a graph, so their graphs are released before COM is
    // uninitialised.
    const ComInitialization com(COINIT_MULTITHREADED);
    if (FAILED(com.Result())) {
        return Report(PlayerExit::Failed, L"cannot initialise COM (" + HresultText(com.Result()) + L")");
    }
    SetConsoleCtrlHandler(RequestStop, TRUE);
    const std::wstring path = FullPathOf(options.file);
    if (options.infoOnly) {
        return Describe(path);
    }
    if (!options.wavPath.empty()) {
        return WriteWav(options, path);
    }
    return PlayToAudioDevice(options, path);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    PlayerOptions options;
    std::wstring error;
    if (!ParsePlayerOptions(argc, argv, &options, &error)) {
        return static_cast<int>(Report(PlayerExit::Usage, error + L" (--help lists the options)"));
    }
    if (options.help) {
        WriteText(stdout, PlayerUsage());
        return static_cast<int>(PlayerExit::Done);
    }
    // The stack is unwound before the message is written, so the graph and COM are already
    // released by then.
    try {
        return static_cast<int>(RunPlayer(options));
    } catch (const std::bad_alloc&) {
        return static_cast<int>(Report(PlayerExit::Failed, L"out of memory"));
    }
}
