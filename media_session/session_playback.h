// One media source played through a media session to the streaming audio
// renderer: the session made with a renderer watch in front of its quality
// manager, started once its topology is set, paused, resumed and moved, and
// looked at for where it is and whether it ended or failed. The session's
// events are read by whoever calls Poll, on that caller's thread; nothing
// here starts a thread. Not thread-safe: one caller at a time.
#pragma once

#include "com_ptr.h"
#include "renderer_sample_watch.h"

#include <windows.h>
#include <mfidl.h>

// Which step of Open failed.
enum class SessionOpenStep { Topology, Session, SetTopology };

// What a look at the session found.
enum class SessionProgress { Running, Ended, Failed };

// Why the session failed, for a caller's words.
enum class SessionFailure {
    None,
    Events,    // the session's event queue failed
    AudioPath, // the topology could not be resolved to the audio device
    Playback,  // an event carried a failure
    Start,     // starting once the topology was set failed
    Error,     // MEError without a failure of its own
};

struct SessionStatus {
    SessionProgress progress = SessionProgress::Running;
    SessionFailure failure = SessionFailure::None;
    HRESULT failureResult = S_OK;          // with failure: the result it carried
    REFERENCE_TIME positionReference = -1; // what has been played; negative: unknown
};

class SessionPlayback {
public:
    SessionPlayback() = default;
    ~SessionPlayback() { Close(); }
    SessionPlayback(const SessionPlayback&) = delete;
    SessionPlayback& operator=(const SessionPlayback&) = delete;

    // Makes the session over `source`'s first stream and sets its topology;
    // the session starts (from the start, or from where Seek asked) once
    // Poll sees the topology set, unless Pause was called before. On a
    // failure `failedStep` says where; nothing is left open.
    HRESULT Open(IMFMediaSource* source, SessionOpenStep* failedStep);
    bool IsOpen() const { return static_cast<bool>(session_); }

    // Reads the session's events for up to `waitMilliseconds` (0: those
    // queued now) and says where it is. Past the end, a session that has not
    // said it ended once the renderer has held the end for a few seconds has
    // ended all the same.
    SessionStatus Poll(DWORD waitMilliseconds);

    // Pauses, or resumes from where it paused (or from the position Seek
    // asked while paused). Before the topology is set: whether it starts then.
    HRESULT Pause();
    HRESULT Resume();
    bool Paused() const { return !wantsRunning_; }
    // Moves to `positionReference` (100 ns units): at once while running,
    // else when it resumes. The position reads it from now on.
    HRESULT Seek(REFERENCE_TIME positionReference);

    // Where it is: the session's clock while it runs or is paused, but never
    // past what the renderer has taken; else what the renderer has taken, or
    // the position asked by Seek before anything played from there.
    REFERENCE_TIME PositionReference() const;
    // Whether the renderer has taken a sample since Open or the last move.
    bool RendererTookASample() const { return watch_ && watch_->TakenEndReference() >= 0; }

    // Closes the session, waiting a bounded time for it to say so, and shuts
    // it down; the sound stops. The source is the caller's to shut down.
    void Close();

private:
    HRESULT StartAt(const REFERENCE_TIME* positionReference);

    ComPtr<IMFMediaSession> session_;
    ComPtr<IMFPresentationClock> clock_;
    ComPtr<RendererSampleWatch> watch_;
    bool topologySet_ = false;
    bool wantsRunning_ = true;
    bool running_ = false;                // started and not paused since
    REFERENCE_TIME pendingSeekReference_ = -1; // asked while not running; negative: none
    REFERENCE_TIME seekedReference_ = -1;  // the last move, until the renderer takes past it
    ULONGLONG endReachedRendererTick_ = 0; // when the watch first saw the end; 0: not yet
};
