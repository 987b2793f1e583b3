/*
 * Drives a media session by polling it, with the caller's thread doing all the work. Open asks the
 * session to set a topology, and the first start waits until Poll reads the event that says it is
 * set. Until then Pause, Resume and Seek only leave their wishes in wantsRunning_ and
 * pendingSeekReference_, for Poll to act on. The position combines the session's clock with what
 * the watch saw the renderer take. Close is both teardown and reset: Open runs it first, and again
 * when a step fails.
 */
#include "session_playback.h"

#include "media_foundation_topology.h"

#include <mfapi.h>
#include <mferror.h>

#include <algorithm>

namespace {

// The sleep between two looks at an empty queue, so Poll can overrun its wait by about one step:
// asked for 50 ms, it looks at about 0, 20, 40 and 60 ms and returns at the last.
constexpr DWORD kEventPollMilliseconds = 20;
constexpr DWORD kClosingMilliseconds = 5000;
// Once the end of the stream has reached the renderer, it still holds at
// most its own queue and the device's buffer, a second each: a session that
// has not said it ended by then has played everything all the same.
constexpr ULONGLONG kRendererHoldsMilliseconds = 3000;

// The position stays at -1, unknown; a caller that wants it asks PositionReference.
SessionStatus Failed(SessionFailure failure, HRESULT hr)
{
    SessionStatus status;
    status.progress = SessionProgress::Failed;
    status.failure = failure;
    status.failureResult = hr;
    return status;
}

} // namespace

HRESULT SessionPlayback::Open(IMFMediaSource* source, SessionOpenStep* failedStep)
{
    // This also drops a Pause or Seek made before Open, so both have to come after it.
    Close();
    // Moved on before each stage begins, so that on a failure it names the stage that was under
    // way.
    SessionOpenStep step = SessionOpenStep::Topology;
    ComPtr<IMFTopology> topology;
    HRESULT hr = MakeAudioRendererTopology(source, topology);
    if (SUCCEEDED(hr)) {
        step = SessionOpenStep::Session;
        ComPtr<IMFQualityManager> standard;
        if (FAILED(MFCreateStandardQualityManager(standard.Receive()))) {
            standard = nullptr; // the watch then stands alone
        }
        watch_.Attach(RendererSampleWatch::Create(standard.Get()));
        hr = CreateWatchedMediaSession(watch_.Get(), session_.Receive());
        if (FAILED(hr)) {
            // A session of its own then, whose clock alone tells the position.
            watch_ = nullptr;
            // Without a watch Poll also has no time limit past the end: only MESessionEnded then
            // reports Ended.
            hr = MFCreateMediaSession(nullptr, session_.Receive());
        }
    }
    if (SUCCEEDED(hr)) {
        step = SessionOpenStep::SetTopology;
        ComPtr<IMFClock> clock;
        if (SUCCEEDED(session_->GetClock(clock.Receive()))) {
            // Ignored on purpose: without a presentation clock the renderer's samples tell the position.
            clock->QueryInterface(IID_IMFPresentationClock, clock_.ReceiveVoid());
        }
        // Success means only that the request was taken. Whether the topology could be resolved
        // comes later, as the status of MESessionTopologySet, which Poll reads.
        hr = session_->SetTopology(0, topology.Get());
    }
    if (FAILED(hr)) {
        if (failedStep != nullptr) {
            *failedStep = step;
        }
        Close();
    }
    return hr;
}

HRESULT SessionPlayback::StartAt(const REFERENCE_TIME* positionReference)
{
    PROPVARIANT position;
    PropVariantInit(&position); // VT_EMPTY: from where it is
    if (positionReference != nullptr) {
        position.vt = VT_I8;
        position.hVal.QuadPart = *positionReference;
    }
    // GUID_NULL stands for 100 ns units. Start is asynchronous, so running_ says that a start was
    // accepted, not that sound is heard yet.
    const HRESULT hr = session_->Start(&GUID_NULL, &position);
    if (SUCCEEDED(hr)) {
        running_ = true;
    }
    return hr;
}

SessionStatus SessionPlayback::Poll(DWORD waitMilliseconds)
{
    SessionStatus status;
    // With nothing open the progress still reads Running; IsOpen tells the two apart.
    if (!session_) {
        status.positionReference = PositionReference();
        return status;
    }
    const ULONGLONG deadline = GetTickCount64() + waitMilliseconds;
    for (;;) {
        ComPtr<IMFMediaEvent> event;
        const HRESULT got = session_->GetEvent(MF_EVENT_FLAG_NO_WAIT, event.Receive());
        if (got == MF_E_NO_EVENTS_AVAILABLE) {
            const ULONGLONG now = GetTickCount64();
            if (watch_ && watch_->EndReachedRenderer()) {
                // The tick is a member, so the time counts on across calls: with the end first
                // noticed at tick 10000, an empty queue at 13000 or later gives Ended, however
                // short each Poll is.
                if (endReachedRendererTick_ == 0) {
                    endReachedRendererTick_ = now;
                } else if (now - endReachedRendererTick_ >= kRendererHoldsMilliseconds) {
                    running_ = false;
                    status.progress = SessionProgress::Ended;
                    // All that was taken counts as played here. PositionReference could give less,
                    // as it also heeds the clock.
                    status.positionReference = watch_->TakenEndReference();
                    return status;
                }
            }
            // Looked at only when the queue is empty, so even a wait of 0 works through the events
            // already queued.
            if (now >= deadline) {
                status.positionReference = PositionReference();
                return status;
            }
            Sleep(kEventPollMilliseconds);
            continue;
        }
        if (FAILED(got)) {
            return Failed(SessionFailure::Events, got);
        }
        MediaEventType type = MEUnknown;
        HRESULT eventStatus = S_OK;
        event->GetType(&type);
        event->GetStatus(&eventStatus);
        // The status comes before the type, so an MEError that carries a failure is reported as
        // Playback with its result; Error further down is left for one whose status is a success.
        if (FAILED(eventStatus)) {
            return Failed(type == MESessionTopologySet ? SessionFailure::AudioPath : SessionFailure::Playback,
                          eventStatus);
        }
        if (type == MESessionTopologySet) {
            topologySet_ = true;
            if (wantsRunning_) {
                const REFERENCE_TIME from = pendingSeekReference_;
                const HRESULT hr = StartAt(from >= 0 ? &from : nullptr);
                if (FAILED(hr)) {
                    return Failed(SessionFailure::Start, hr);
                }
                // Cleared only once the start was accepted; until then PositionReference keeps
                // answering with the position asked for.
                pendingSeekReference_ = -1;
            }
        } else if (type == MESessionEnded) {
            // The session's clock has stopped by now: what the renderer took is what was played.
            running_ = false;
            status.progress = SessionProgress::Ended;
            status.positionReference = PositionReference();
            return status;
        } else if (type == MEError) {
            return Failed(SessionFailure::Error, S_OK);
        }
    }
}

HRESULT SessionPlayback::Pause()
{
    wantsRunning_ = false;
    if (!session_ || !running_) {
        return S_OK;
    }
    // Cleared whatever the session answers, so that the next Resume calls Start instead of
    // returning early.
    running_ = false;
    return session_->Pause();
}

HRESULT SessionPlayback::Resume()
{
    wantsRunning_ = true;
    if (!session_ || !topologySet_ || running_) {
        return S_OK;
    }
    const REFERENCE_TIME from = pendingSeekReference_;
    const HRESULT hr = StartAt(from >= 0 ? &from : nullptr);
    if (SUCCEEDED(hr)) {
        pendingSeekReference_ = -1;
    }
    return hr;
}

HRESULT SessionPlayback::Seek(REFERENCE_TIME positionReference)
{
    // Negative values mark "none" in the position fields, so they cannot be asked for.
    if (positionReference < 0) {
        return E_INVALIDARG;
    }
    // Without this, after a move from 60 s back to 10 s the 60 s already taken would still count
    // as the renderer's progress, and an end reached before the move would still run towards
    // Ended.
    if (watch_) {
        watch_->Restart();
    }
    endReachedRendererTick_ = 0;
    seekedReference_ = positionReference;
    if (session_ && topologySet_ && running_) {
        pendingSeekReference_ = -1;
        return StartAt(&positionReference);
    }
    pendingSeekReference_ = positionReference;
    return S_OK;
}

REFERENCE_TIME SessionPlayback::PositionReference() const
{
    // A move not yet carried out wins over the clock, which still tells the old place.
    if (pendingSeekReference_ >= 0) {
        return pendingSeekReference_;
    }
    const REFERENCE_TIME takenReference = watch_ ? watch_->TakenEndReference() : -1;
    MFCLOCK_STATE state = MFCLOCK_STATE_INVALID;
    MFTIME clockReference = 0;
    if (clock_ && SUCCEEDED(clock_->GetState(0, &state)) &&
        (state == MFCLOCK_STATE_RUNNING || state == MFCLOCK_STATE_PAUSED) &&
        SUCCEEDED(clock_->GetTime(&clockReference))) {
        // The system clock can run ahead of the renderer: at 52,000,000 (5.2 s) with samples taken
        // up to 50,000,000, the answer is 5.0 s.
        return takenReference >= 0 ? std::min<REFERENCE_TIME>(clockReference, takenReference)
                                   : clockReference;
    }
    return takenReference >= 0 ? takenReference : seekedReference_;
}

void SessionPlayback::Close()
{
    if (session_) {
        // Results ignored on purpose: the playback is over either way. The
        // wait for MESessionClosed is bounded, so that a session that never
        // closes cannot keep its caller waiting.
        if (SUCCEEDED(session_->Close())) {
            const ULONGLONG deadline = GetTickCount64() + kClosingMilliseconds;
            // Events other than MESessionClosed are read and dropped here.
            while (GetTickCount64() < deadline) {
                ComPtr<IMFMediaEvent> event;
                if (FAILED(session_->GetEvent(MF_EVENT_FLAG_NO_WAIT, event.Receive()))) {
                    Sleep(10);
                    continue;
                }
                MediaEventType type = MEUnknown;
                event->GetType(&type);
                if (type == MESessionClosed) {
                    break;
                }
            }
        }
        // Comes after the wait, because a session that was shut down gives no more events.
        session_->Shutdown();
    }
    session_ = nullptr;
    clock_ = nullptr;
    watch_ = nullptr;
    topologySet_ = false;
    // True again, so that the next Open starts by itself.
    wantsRunning_ = true;
    running_ = false;
    pendingSeekReference_ = -1;
    seekedReference_ = -1;
    endReachedRendererTick_ = 0;
}
