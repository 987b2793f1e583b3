// The media source's run: commands and the stream's requests queued under
// lock_, and the work item that carries them out in order, one run at a
// time, rendering a sample ahead while the stream plays. Every event goes out
// from here, never with a lock held.
#include "module_media_source.h"

#include <mfapi.h>
#include <mferror.h>

#include <new>

namespace {

// The results are ignored on purpose: a queue that is shut down takes no
// events, and there is nobody else to tell.
void SendEvent(IMFMediaEventQueue* queue, MediaEventType type, const PROPVARIANT* value)
{
    // S_OK is the event's own status, so this helper reports only successes; ServeOneRequest
    // queues its MEError directly to carry a failure code.
    queue->QueueEventParamVar(type, GUID_NULL, S_OK, value);
}

void SendTimeEvent(IMFMediaEventQueue* queue, MediaEventType type, REFERENCE_TIME time)
{
    // VT_I8 holds the time inside the PROPVARIANT itself, so there is no memory to clear after the
    // event is queued.
    PROPVARIANT value;
    PropVariantInit(&value);
    value.vt = VT_I8;
    value.hVal.QuadPart = time;
    SendEvent(queue, type, &value);
}

void SendObjectEvent(IMFMediaEventQueue* queue, MediaEventType type, IUnknown* object)
{
    queue->QueueEventParamUnk(type, GUID_NULL, S_OK, object);
}

} // namespace

// Checks requestedState_, not state_, so a request made right after an accepted Start gets in even
// if the run has not carried that Start out yet. While paused, requests are accepted too and wait
// in requests_ until the run's own state is Started.
HRESULT ModuleMediaSource::QueueSampleRequest(IUnknown* token)
{
    ScopedLock lock(lock_);
    if (requestedState_ == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    if (requestedState_ == State::Stopped) {
        return MF_E_MEDIA_SOURCE_WRONGSTATE;
    }
    if (!streamSelected_) {
        return MF_E_INVALIDREQUEST;
    }
    if (streamEnded_) {
        return MF_E_END_OF_STREAM;
    }
    return QueueForRunLocked(requests_, ComPtr<IUnknown>(token));
}

// Adding the item and ensuring a run happen under one hold of lock_, so when no work item can be
// queued, pop_back removes exactly the item just added. Without that, a caller told of a failure
// could still see its command carried out by a later run.
template <class Item> HRESULT ModuleMediaSource::QueueForRunLocked(std::deque<Item>& queue, Item item)
{
    try {
        queue.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = EnsureRunLocked();
    if (FAILED(hr)) {
        queue.pop_back();
    }
    return hr;
}

HRESULT ModuleMediaSource::PostCommandLocked(const Command& command)
{
    return QueueForRunLocked(commands_, command);
}

// requestedState_ moves only once the command is queued, so a failed post leaves later checks
// judging by the old state. It runs ahead of state_, which changes when the run reaches the
// command.
HRESULT ModuleMediaSource::PostTransitionLocked(Command::Kind kind, State state)
{
    Command command;
    command.kind = kind;
    const HRESULT hr = PostCommandLocked(command);
    if (SUCCEEDED(hr)) {
        requestedState_ = state;
    }
    return hr;
}

// running_ is set while the caller still holds lock_, so a work item that starts at once waits at
// its first lock until the flag is in place. Later posts then rely on that run instead of queueing
// a second one.
HRESULT ModuleMediaSource::EnsureRunLocked()
{
    if (running_) {
        return S_OK;
    }
    const HRESULT hr = MFPutWorkItem(MFASYNC_CALLBACK_QUEUE_STANDARD, &runCallback_, nullptr);
    if (SUCCEEDED(hr)) {
        running_ = true;
    }
    return hr;
}

// Each pass picks one piece of work under lock_ and does it after the lock is released. Commands
// come first, then requests if the stream plays, then rendering ahead; since the choice is made
// anew each time, a command waits for at most one sample.
void ModuleMediaSource::RunOperations(IMFAsyncResult* /*result*/)
{
    for (;;) {
        Command command;
        bool haveCommand = false;
        bool renderAhead = false;
        {
            ScopedLock lock(lock_);
            // Shutdown wins over anything still queued: commands and requests left in the deques
            // are not carried out.
            if (requestedState_ == State::ShutDown) {
                running_ = false;
                return;
            }
            if (!commands_.empty()) {
                command = commands_.front();
                commands_.pop_front();
                haveCommand = true;
            } else if (state_ != State::Started || !streamActive_ || requests_.empty()) {
                // Reached without commands. If requests cannot be served now or there are none,
                // the pass renders ahead or ends; otherwise both flags stay false and the request
                // is served below.
                if (!WantsRenderAhead()) {
                    // Cleared under the same hold of lock_ that found nothing to do. If the lock
                    // were released in between, a post could see running_ still true, queue no
                    // work item, and leave its item waiting.
                    running_ = false;
                    return;
                }
                renderAhead = true;
            }
        }
        if (haveCommand) {
            Carry(command);
        } else if (renderAhead) {
            playback_.RenderAhead();
        } else {
            ServeOneRequest();
        }
    }
}

void ModuleMediaSource::Carry(const Command& command)
{
    switch (command.kind) {
    case Command::Kind::Start:
        ApplyStart(command);
        return;
    // Requests stay queued over a pause; RunOperations serves them again once a Start sets state_
    // back to Started.
    case Command::Kind::Pause:
        state_ = State::Paused;
        SendEvent(Events(), MESourcePaused, nullptr);
        if (streamActive_) {
            SendEvent(stream_.Events(), MEStreamPaused, nullptr);
        }
        return;
    case Command::Kind::Stop: {
        state_ = State::Stopped;
        playback_.ForgetRenderedAhead();
        // Declared outside the locked block so that the tokens are released after lock_ is let go:
        // a final Release can run the token owner's code.
        std::deque<ComPtr<IUnknown>> dropped;
        {
            ScopedLock lock(lock_);
            dropped.swap(requests_);
        }
        if (streamActive_) {
            SendEvent(stream_.Events(), MEStreamStopped, nullptr);
        }
        SendEvent(Events(), MESourceStopped, nullptr);
        return;
    }
    case Command::Kind::RateChange: {
        PROPVARIANT rate;
        PropVariantInit(&rate);
        rate.vt = VT_R4;
        rate.fltVal = 1.0f;
        SendEvent(Events(), MESourceRateChanged, &rate);
        return;
    }
    }
}

// Covers three cases. From Stopped without a position it restarts at 0 and sends the started
// events; from Paused with position 50000000 (5 seconds) it restarts there and sends the seeked
// events; from Paused without a position it restarts nothing and reports the next sample's time.
void ModuleMediaSource::ApplyStart(const Command& command)
{
    // Both flags depend on the state before this command, so they must be worked out before state_
    // is set to Started below. A position given while stopped restarts the module but counts as a
    // start, not a seek.
    const bool seeks = command.hasPosition && state_ != State::Stopped;
    const bool restarts = command.hasPosition || state_ == State::Stopped;
    REFERENCE_TIME startTime = 0;
    if (restarts) {
        startTime = command.hasPosition ? command.position : 0;
        playback_.RestartAt(startTime);
        restartsCarried_ = command.restart;
    } else {
        // Resumes where the next sample begins.
        startTime = playback_.NextSampleTime();
    }
    state_ = State::Started;
    streamActive_ = command.streamSelected;

    IUnknown* stream = static_cast<IMFMediaStream*>(&stream_);
    if (streamActive_) {
        // The stream is announced as new the first time it is active and as updated from then on;
        // a Start with the stream deselected leaves the flag alone.
        SendObjectEvent(Events(), streamStartedBefore_ ? MEUpdatedStream : MENewStream, stream);
        streamStartedBefore_ = true;
    }
    SendTimeEvent(Events(), seeks ? MESourceSeeked : MESourceStarted, startTime);
    if (streamActive_) {
        SendTimeEvent(stream_.Events(), seeks ? MEStreamSeeked : MEStreamStarted, startTime);
    }
}

bool ModuleMediaSource::ServeOneRequest()
{
    ComPtr<IUnknown> token;
    {
        // The oldest request is taken under the lock, but the sample is rendered after it is
        // released, so callers' checks do not wait for the rendering.
        ScopedLock lock(lock_);
        if (requests_.empty()) {
            return false;
        }
        token = std::move(requests_.front());
        requests_.pop_front();
    }
    ComPtr<IMFSample> sample;
    HRESULT hr = playback_.TakeNextSample(sample.Receive());
    // The token goes back on the sample so the requester can match the two; a request made without
    // one gets a plain sample.
    if (hr == S_OK && token) {
        hr = sample->SetUnknown(MFSampleExtension_Token, token.Get());
    }
    if (hr == S_OK) {
        SendObjectEvent(stream_.Events(), MEMediaSample, sample.Get());
        return true;
    }
    // A failure uses up its request and is reported as MEError, yet streamEnded_ stays as it was,
    // so further requests are still accepted.
    if (FAILED(hr)) {
        // Ignored on purpose, as every event: see SendEvent.
        stream_.Events()->QueueEventParamVar(MEError, GUID_NULL, hr, nullptr);
        return true;
    }
    // Any success code other than S_OK means the module has ended. The counts tell whether that
    // end is still current: with restartsCarried_ at 3 and restartsAsked_ at 4, a newer Start is
    // queued, so the requests are kept for it and streamEnded_ is not set.
    std::deque<ComPtr<IUnknown>> dropped;
    {
        ScopedLock lock(lock_);
        // A restart asked for meanwhile will serve the remaining requests.
        if (restartsAsked_ == restartsCarried_) {
            streamEnded_ = true;
            dropped.swap(requests_);
        }
    }
    SendEvent(stream_.Events(), MEEndOfStream, nullptr);
    SendEvent(Events(), MEEndOfPresentation, nullptr);
    return true;
}

// Reads state_ and streamActive_, which the run changes without lock_, so it must be called from
// the run alone.
bool ModuleMediaSource::WantsRenderAhead() const
{
    return state_ == State::Started && streamActive_ && playback_.CanRenderAhead();
}
