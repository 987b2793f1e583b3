/*
 * Plays one media source through a Media Foundation session by polling its event queue on the
 * calling thread. PlayInSession builds the topology, creates the session and hands it the
 * topology; RunSession starts playback once the session reports the topology set, and returns at
 * the end, on a stop request or on an error. SessionOwner then closes the session. One loop serves
 * events, the stop flag and progress, so a slow progress callback delays the other two.
 */
#include "player_media_foundation_session.h"

#include "com_ptr.h"
#include "media_foundation_topology.h"
#include "player_text.h"

#include <mfapi.h>
#include <mferror.h>

namespace {

// The least time between two progress calls while playing: 200 ms gives the five a second that the
// header speaks of.
constexpr DWORD kPollMilliseconds = 200;
constexpr DWORD kClosingMilliseconds = 5000;

PlayerFailure Failure(const std::wstring& message)
{
    return PlayerFailure{PlayerExit::Failed, message};
}

// Closes and shuts the session down when playback is over, however it ended.
class SessionOwner {
public:
    explicit SessionOwner(IMFMediaSession* session) : session_(session) {}
    ~SessionOwner()
    {
        // Results ignored on purpose: the run is over either way. The wait
        // for MESessionClosed is bounded, so that a session that never
        // closes cannot keep the player from exiting.
        if (SUCCEEDED(session_->Close())) {
            const ULONGLONG deadline = GetTickCount64() + kClosingMilliseconds;
            while (GetTickCount64() < deadline) {
                ComPtr<IMFMediaEvent> event;
                // Any failure counts as no event yet, which is enough here because the deadline
                // ends the loop. Events other than MESessionClosed are read and dropped.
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
        // Comes after the wait because Close only starts the closing, which completes with
        // MESessionClosed.
        session_->Shutdown();
    }
    SessionOwner(const SessionOwner&) = delete;
    SessionOwner& operator=(const SessionOwner&) = delete;

private:
    IMFMediaSession* session_;
};

// Gives -1 when the clock or its time cannot be had. RunSession passes that on unchanged, so a
// progress callback must accept a negative position.
REFERENCE_TIME PresentationTime(IMFMediaSession* session)
{
    ComPtr<IMFClock> clock;
    ComPtr<IMFPresentationClock> presentationClock;
    MFTIME time = 0;
    if (FAILED(session->GetClock(clock.Receive())) ||
        FAILED(clock->QueryInterface(IID_IMFPresentationClock, presentationClock.ReceiveVoid())) ||
        FAILED(presentationClock->GetTime(&time))) {
        return -1;
    }
    return time;
}

// The session's events until it ends; Done, Interrupted or Failed.
PlayerFailure RunSession(IMFMediaSession* session, const std::atomic<bool>* stopRequested,
                         const SessionProgress* progress)
{
    ULONGLONG lastProgress = 0;
    for (;;) {
        if (stopRequested != nullptr && stopRequested->load()) {
            return PlayerFailure{PlayerExit::Interrupted, std::wstring()};
        }
        ComPtr<IMFMediaEvent> event;
        const HRESULT got = session->GetEvent(MF_EVENT_FLAG_NO_WAIT, event.Receive());
        if (got == MF_E_NO_EVENTS_AVAILABLE) {
            // Progress is drawn only when the queue is empty, so waiting events go first.
            if (progress != nullptr && GetTickCount64() - lastProgress >= kPollMilliseconds) {
                (*progress)(PresentationTime(session));
                lastProgress = GetTickCount64();
            }
            // Keeps the polling from using a whole processor, while a stop request is still
            // noticed within about 20 ms.
            Sleep(20);
            continue;
        }
        if (FAILED(got)) {
            return Failure(L"the media session failed (" + HresultText(got) + L")");
        }
        MediaEventType type = MEUnknown;
        HRESULT status = S_OK;
        event->GetType(&type);
        event->GetStatus(&status);
        // An event can carry the failure of an earlier asynchronous call, so the status is checked
        // before the type is acted on. A failed MESessionTopologySet means that no path to the
        // device could be built.
        if (FAILED(status)) {
            return Failure(type == MESessionTopologySet
                               ? L"no audio path to the default audio device (" + HresultText(status) + L")"
                               : L"playback failed (" + HresultText(status) + L")");
        }
        if (type == MESessionTopologySet) {
            PROPVARIANT fromCurrentPosition;
            PropVariantInit(&fromCurrentPosition);
            // Start has to wait for this event. GUID_NULL selects the 100 ns time format, and the
            // empty variant means the current position, which is the beginning for a new session.
            const HRESULT hr = session->Start(&GUID_NULL, &fromCurrentPosition);
            if (FAILED(hr)) {
                return Failure(L"cannot start playback (" + HresultText(hr) + L")");
            }
        } else if (type == MESessionEnded) {
            if (progress != nullptr) {
                (*progress)(PresentationTime(session));
            }
            return PlayerFailure{PlayerExit::Done, std::wstring()};
        } else if (type == MEError) {
            return Failure(L"playback failed");
        }
    }
}

} // namespace

PlayerFailure PlayInSession(IMFMediaSource* source, const std::atomic<bool>* stopRequested,
                            const SessionProgress* progress)
{
    ComPtr<IMFTopology> topology;
    HRESULT hr = MakeAudioRendererTopology(source, topology);
    if (FAILED(hr)) {
        return Failure(L"cannot describe the audio path (" + HresultText(hr) + L")");
    }
    ComPtr<IMFMediaSession> session;
    hr = MFCreateMediaSession(nullptr, session.Receive());
    if (FAILED(hr)) {
        return Failure(L"cannot create the media session (" + HresultText(hr) + L")");
    }
    // Declared after `session`, so it is destroyed first, while its borrowed pointer is still
    // valid. It precedes SetTopology so that a failure there also closes the session.
    const SessionOwner owner(session.Get());
    hr = session->SetTopology(0, topology.Get());
    if (FAILED(hr)) {
        return Failure(L"cannot set the audio path (" + HresultText(hr) + L")");
    }
    return RunSession(session.Get(), stopRequested, progress);
}
