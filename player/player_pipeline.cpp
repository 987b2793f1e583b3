#include "player_pipeline.h"

#include "console_output.h"
#include "file_names.h"
#include "invocation.h"
#include "player_text.h"
#include "run_settings.h"
#include "shown_title.h"
#include "wav_file_writer.h"
#include "wav_target.h"

#include <algorithm>

namespace {

using time_base::kReferencePerSecond;

constexpr REFERENCE_TIME kReferencePerMillisecond = kReferencePerSecond / 1000;
constexpr DWORD kPollMilliseconds = 200;
// A renderer holds a few seconds of sound at most once it has said it ended.
constexpr ULONGLONG kLastSoundMilliseconds = 3000;
constexpr DWORD kLastSoundPollMilliseconds = 50;

PlayerFailure Failure(PlayerExit exit, const std::wstring& message)
{
    return PlayerFailure{exit, message};
}

// The source's title without its padding, else the file's name.
std::wstring TitleOf(const ModuleDescription& description, const std::wstring& shownName)
{
    const std::wstring title = ShownTitle(description.title);
    return title.empty() ? FileNameOf(shownName) : title;
}

// "song 2 of 3", or empty for a module of one song.
std::wstring SongNumberText(const SongsShown& songs, std::size_t index)
{
    if (songs.lengthsReference.size() < 2) {
        return std::wstring();
    }
    return L"song " + std::to_wstring(index + 1) + L" of " + std::to_wstring(songs.lengthsReference.size());
}

void PrintInfo(const ModuleDescription& description, const std::wstring& shownName, const SongsShown& songs)
{
    std::wstring text = L"Title:    " + TitleOf(description, shownName) + L"\n";
    text += L"Duration: " + DurationText(description.durationReference) + L"\n";
    if (songs.lengthsReference.size() > 1) {
        text += L"Songs:    " + std::to_wstring(songs.lengthsReference.size()) + L"\n";
        for (std::size_t i = 0; i < songs.lengthsReference.size(); ++i) {
            text += L"  " + std::to_wstring(i + 1) + L"  " + DurationText(songs.lengthsReference[i]) + L"\n";
        }
    }
    text += L"Format:   " +
            (description.hasFormat ? PcmFormatText(description.format) : std::wstring(L"unknown")) + L"\n";
    text += description.songMessage.empty() ? std::wstring(L"Message:  none\n")
                                            : L"Message:\n" + IndentedLines(description.songMessage, L"  ");
    text += L"Settings:\n" + SettingsText(SettingsInForce());
    WriteText(stdout, text);
}

void PrintHeading(const ModuleDescription& description, const std::wstring& shownName,
                  const std::wstring& destination, const SongsShown& songs)
{
    std::wstring text = TitleOf(description, shownName);
    if (songs.lengthsReference.size() > 1) {
        text += songs.playing == SongsShown::kAll
                    ? L"\n  all " + std::to_wstring(songs.lengthsReference.size()) + L" songs in a row"
                    : L"\n  " + SongNumberText(songs, static_cast<std::size_t>(songs.playing));
    }
    text += L"\n  duration " + DurationText(description.durationReference);
    if (description.hasFormat) {
        text += L", " + PcmFormatText(description.format);
    }
    WriteText(stdout, text + L"\n  " + destination + L"\n");
}

// Watches the position for a playback that never starts, stops moving or
// runs past the module's end.
class PlaybackWatch {
public:
    PlaybackWatch(const ModuleDescription& description, const RunLoopOptions& options)
        : durationReference_(options.looped ? -1 : description.durationReference), limits_(options.limits)
    {
    }

    // Why playback is to be ended, or empty.
    std::wstring Check(REFERENCE_TIME positionReference, REFERENCE_TIME elapsedReference)
    {
        if (positionReference < 0 && lastPositionReference_ < 0) {
            // Not started yet: a first start may wait for a framework's plug-ins to be found.
            return elapsedReference >= limits_.startReference
                       ? L"playback did not start within " +
                             std::to_wstring(limits_.startReference / kReferencePerSecond) + L" seconds"
                       : std::wstring();
        }
        // A position that is unknown again has not moved.
        const REFERENCE_TIME position = positionReference < 0 ? lastPositionReference_ : positionReference;
        if (position != lastPositionReference_) {
            lastPositionReference_ = position;
            lastMoveReference_ = elapsedReference;
        } else if (elapsedReference - lastMoveReference_ >= limits_.stallReference) {
            const long long seconds = (elapsedReference - lastMoveReference_) / kReferencePerSecond;
            return L"playback stopped at " + TimeText(position) + L" and did not go on for " +
                   std::to_wstring(seconds) + L" seconds";
        }
        if (durationReference_ > 0 && position > durationReference_ + limits_.pastEndReference) {
            return L"playback went on past the module's end (" + TimeText(position) + L" of " +
                   TimeText(durationReference_) + L") without ending";
        }
        return std::wstring();
    }

private:
    REFERENCE_TIME durationReference_;
    PlaybackWatchLimits limits_;
    REFERENCE_TIME lastPositionReference_ = -1;
    REFERENCE_TIME lastMoveReference_ = 0;
};

PlayerFailure WriteWav(PlayerBackend& backend, const PlayerRun& run)
{
    // The writer and the capture outlive the back-end, which hands the PCM on.
    WavFileWriter writer;
    PcmCapture capture(writer);
    PlayerFailure outcome;
    {
        PlayerFailure failure;
        if (!backend.Open(run.loadPath, run.shownName, PlayerOutput::Capture, &capture, &failure)) {
            return failure;
        }
        const ModuleDescription description = backend.Describe();
        if (!description.hasFormat) {
            return Failure(PlayerExit::NotPlayable, L"the stream's format is not PCM");
        }
        const HRESULT hr = writer.Create(run.wavPath, description.format);
        if (FAILED(hr)) {
            return Failure(PlayerExit::Failed, WavCreateFailure(run.wavPath, hr));
        }
        PrintHeading(description, run.shownName, L"writing " + run.wavPath + backend.Through(),
                     run.loop.songs);
        outcome = PlayToEnd(backend, description, &capture, run.loop);
        if (FAILED(capture.WriteResult())) {
            outcome = Failure(PlayerExit::Failed, WavWriteFailure(run.wavPath, capture.WriteResult()));
        }
        if (outcome.exit == PlayerExit::Failed) {
            // The file is still finished, but the failure is what the user hears of.
            writer.Finish();
            return outcome;
        }
        // An interrupted run still leaves a whole WAV file of what was written.
        const HRESULT finished = writer.Finish();
        if (FAILED(finished)) {
            return Failure(PlayerExit::Failed,
                           L"cannot finish " + run.wavPath + L" (" + HresultText(finished) + L")");
        }
        if (description.format.nBlockAlign != 0) {
            const unsigned long long frames = writer.DataBytes() / description.format.nBlockAlign;
            const REFERENCE_TIME lengthReference =
                time_base::SamplesToReference(static_cast<std::int64_t>(frames),
                                              static_cast<std::int32_t>(description.format.nSamplesPerSec));
            WriteText(stdout, L"wrote " + std::to_wstring(frames) + L" frames (" + TimeText(lengthReference) +
                                  L") to " + run.wavPath + L"\n");
        }
    }
    return outcome;
}

} // namespace

PlayerFailure PlayToEnd(PlayerBackend& backend, const ModuleDescription& description,
                        const PcmCapture* capture, const RunLoopOptions& options,
                        REFERENCE_TIME* playedReference)
{
    PlayerFailure failure;
    if (!backend.Start(&failure)) {
        return failure;
    }
    const ULONGLONG startMilliseconds = GetTickCount64();
    const DWORD bytesPerSecond = description.hasFormat ? description.format.nAvgBytesPerSec : 0;
    PlaybackWatch watch(description, options);
    PlayerFailure outcome = Failure(PlayerExit::Done, std::wstring());
    // The most that has been played: positions may fall back at the end.
    REFERENCE_TIME mostPlayedReference = -1;
    // The latest position that moved, and when it was seen: from there the
    // sound goes on in real time.
    REFERENCE_TIME anchorReference = -1;
    ULONGLONG anchorMilliseconds = 0;
    // Where the sound ends, once the back-end has said it ended; negative
    // before, or when there is nothing to wait for.
    REFERENCE_TIME lastSoundReference = -1;
    const auto draw = [&](REFERENCE_TIME elapsedReference) {
        if (!options.showProgress) {
            return;
        }
        // A console that will not say its width is taken as the usual 80 columns.
        const int columns = options.consoleColumns > 0 ? options.consoleColumns : 80;
        // The song playing, where there are several, before the rest, which
        // gets the columns left.
        std::wstring song = SongNumberText(options.songs, SongAt(options.songs, mostPlayedReference));
        if (!song.empty()) {
            song += L"  ";
        }
        const int restColumns = std::max(columns - static_cast<int>(song.size()), 0);
        const std::wstring line =
            song + (options.looped ? LoopedProgressLine(mostPlayedReference, elapsedReference, restColumns)
                                   : ProgressLine(mostPlayedReference, description.durationReference,
                                                  elapsedReference, restColumns));
        WriteText(stdout, L"\r" + line);
    };
    bool ended = false;
    while (!ended) {
        const PlaybackStatus status = backend.Poll(kPollMilliseconds);
        REFERENCE_TIME positionReference = status.positionReference;
        if (capture != nullptr && bytesPerSecond != 0) {
            positionReference =
                static_cast<REFERENCE_TIME>(capture->CapturedBytes() * kReferencePerSecond / bytesPerSecond);
        }
        const ULONGLONG nowMilliseconds = GetTickCount64();
        const REFERENCE_TIME elapsedReference =
            static_cast<REFERENCE_TIME>(nowMilliseconds - startMilliseconds) * kReferencePerMillisecond;
        if (status.state == RunState::Ended && capture == nullptr && anchorReference >= 0) {
            // The renderer may still hold sound it has taken (Wine's say
            // they ended while up to a few seconds of it is still to play):
            // the end is waited for below, the position not moved to it yet.
            const REFERENCE_TIME durationReference = options.looped ? -1 : description.durationReference;
            lastSoundReference = std::max(positionReference, durationReference);
        } else {
            mostPlayedReference = std::max(mostPlayedReference, positionReference);
            if (status.state == RunState::Playing && positionReference >= 0 &&
                positionReference != anchorReference) {
                anchorReference = positionReference;
                anchorMilliseconds = nowMilliseconds;
            }
        }
        if (status.state == RunState::Ended) {
            ended = true;
        } else if (status.state == RunState::Failed) {
            outcome = Failure(PlayerExit::Failed, status.failure);
            ended = true;
        } else if (options.stopRequested != nullptr && options.stopRequested->load()) {
            outcome = Failure(PlayerExit::Interrupted, std::wstring());
            ended = true;
        } else {
            const std::wstring stuck = watch.Check(positionReference, elapsedReference);
            if (!stuck.empty()) {
                outcome = Failure(PlayerExit::Failed, stuck);
                ended = true;
            }
        }
        // Whatever else happened, a WAV file that could not be written is the failure.
        if (capture != nullptr && FAILED(capture->WriteResult())) {
            outcome = Failure(PlayerExit::Failed,
                              L"cannot write the WAV file (" + HresultText(capture->WriteResult()) + L")");
            ended = true;
        }
        if (lastSoundReference < 0) {
            draw(elapsedReference);
        }
    }
    // The back-end has ended: the sound it still holds plays out, in real
    // time from the latest position seen, for a few seconds at most.
    const ULONGLONG lastSoundDeadline = GetTickCount64() + kLastSoundMilliseconds;
    while (lastSoundReference > mostPlayedReference) {
        const ULONGLONG nowMilliseconds = GetTickCount64();
        const REFERENCE_TIME heardReference =
            anchorReference +
            static_cast<REFERENCE_TIME>(nowMilliseconds - anchorMilliseconds) * kReferencePerMillisecond;
        if (nowMilliseconds >= lastSoundDeadline) {
            mostPlayedReference = lastSoundReference;
        } else {
            mostPlayedReference = std::max(mostPlayedReference, std::min(heardReference, lastSoundReference));
        }
        if (options.stopRequested != nullptr && options.stopRequested->load()) {
            outcome = Failure(PlayerExit::Interrupted, std::wstring());
            lastSoundReference = -1;
        }
        draw(static_cast<REFERENCE_TIME>(nowMilliseconds - startMilliseconds) * kReferencePerMillisecond);
        if (lastSoundReference > mostPlayedReference) {
            Sleep(kLastSoundPollMilliseconds);
        }
    }
    backend.Stop();
    if (options.showProgress) {
        WriteText(stdout, L"\n");
    }
    if (playedReference != nullptr) {
        *playedReference = mostPlayedReference;
    }
    return outcome;
}

PlayerFailure RunPipeline(PlayerBackend& backend, const PlayerRun& run)
{
    if (run.infoOnly) {
        PlayerFailure failure;
        if (!backend.Open(run.loadPath, run.shownName, PlayerOutput::Description, nullptr, &failure)) {
            return failure;
        }
        PrintInfo(backend.Describe(), run.shownName, run.loop.songs);
        return Failure(PlayerExit::Done, std::wstring());
    }
    if (!run.wavPath.empty()) {
        return WriteWav(backend, run);
    }
    PlayerFailure failure;
    if (!backend.Open(run.loadPath, run.shownName, PlayerOutput::AudioDevice, nullptr, &failure)) {
        return failure;
    }
    const ModuleDescription description = backend.Describe();
    PrintHeading(description, run.shownName, AudioDeviceDescription() + backend.Through(), run.loop.songs);
    return PlayToEnd(backend, description, nullptr, run.loop);
}
