// The source's commands and the run that carries them out and serves the
// stream's requests, on a Media Foundation work queue.
#include "module_media_source.h"

#include "block_frames.h"
#include "module_sample.h"

#include <mfapi.h>
#include <mferror.h>

#include <algorithm>
#include <new>

namespace {

// The results are ignored on purpose: a queue that is shut down takes no
// events, and there is nobody else to tell.
void SendEvent(IMFMediaEventQueue* queue, MediaEventType type, const PROPVARIANT* value)
{
    queue->QueueEventParamVar(type, GUID_NULL, S_OK, value);
}

void SendTimeEvent(IMFMediaEventQueue* queue, MediaEventType type, REFERENCE_TIME time)
{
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

HRESULT STDMETHODCALLTYPE ModuleMediaSource::Start(IMFPresentationDescriptor* descriptor,
                                                   const GUID* timeFormat, const PROPVARIANT* startPosition)
{
    if (descriptor == nullptr || startPosition == nullptr) {
        return E_INVALIDARG;
    }
    if (timeFormat != nullptr && !IsEqualGUID(*timeFormat, GUID_NULL)) {
        return MF_E_UNSUPPORTED_TIME_FORMAT;
    }
    Command command;
    command.kind = Command::Kind::Start;
    // VT_I8 is a position in 100 ns units, 0 or more. VT_EMPTY leaves hasPosition as it is and
    // means "from where we are", or from the beginning after a stop.
    if (startPosition->vt == VT_I8) {
        command.hasPosition = true;
        command.position = startPosition->hVal.QuadPart;
        if (command.position < 0) {
            return MF_E_OUT_OF_RANGE;
        }
    } else if (startPosition->vt != VT_EMPTY) {
        return MF_E_UNSUPPORTED_TIME_FORMAT;
    }
    DWORD streamCount = 0;
    HRESULT hr = descriptor->GetStreamDescriptorCount(&streamCount);
    if (FAILED(hr)) {
        return hr;
    }
    if (streamCount != 1) {
        return E_INVALIDARG;
    }
    BOOL selected = FALSE;
    ComPtr<IMFStreamDescriptor> streamDescriptor;
    hr = descriptor->GetStreamDescriptorByIndex(0, &selected, streamDescriptor.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    command.streamSelected = selected != FALSE;

    // Taken only now, so that the caller's descriptor is not called under the lock.
    ScopedLock lock(lock_);
    if (requestedState_ == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    // Judged by the state asked for, not the one reached, because earlier commands may still be
    // waiting. Each restart gets the next number: with 3 asked so far, a seek carries 4 and a
    // plain resume carries 3 again.
    const bool restarts = command.hasPosition || requestedState_ == State::Stopped;
    command.restart = restarts ? restartsAsked_ + 1 : restartsAsked_;
    hr = PostCommandLocked(command);
    if (FAILED(hr)) {
        return hr;
    }
    // Changed only once the command is queued, so a failed Start leaves everything as it was.
    // Clearing streamEnded_ lets requests in again after the end has been reached.
    if (restarts) {
        restartsAsked_ = command.restart;
        streamEnded_ = false;
    }
    requestedState_ = State::Started;
    streamSelected_ = command.streamSelected;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::Pause()
{
    ScopedLock lock(lock_);
    if (requestedState_ == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    // Only a started source can pause; a second Pause in a row fails here.
    if (requestedState_ != State::Started) {
        return MF_E_INVALID_STATE_TRANSITION;
    }
    Command command;
    command.kind = Command::Kind::Pause;
    const HRESULT hr = PostCommandLocked(command);
    if (SUCCEEDED(hr)) {
        requestedState_ = State::Paused;
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::Stop()
{
    ScopedLock lock(lock_);
    if (requestedState_ == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    Command command;
    command.kind = Command::Kind::Stop;
    const HRESULT hr = PostCommandLocked(command);
    if (SUCCEEDED(hr)) {
        requestedState_ = State::Stopped;
    }
    return hr;
}

HRESULT ModuleMediaSource::RequestSample(IUnknown* token)
{
    ScopedLock lock(lock_);
    if (requestedState_ == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    // Tests the state asked for, so a request right after Start is accepted although the run may
    // not have carried the Start out yet. A request made while paused is accepted too and waits in
    // requests_ until the source is started again.
    if (requestedState_ == State::Stopped) {
        return MF_E_MEDIA_SOURCE_WRONGSTATE;
    }
    if (!streamSelected_) {
        return MF_E_INVALIDREQUEST;
    }
    if (streamEnded_) {
        return MF_E_END_OF_STREAM;
    }
    try {
        requests_.push_back(ComPtr<IUnknown>(token));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = EnsureRunLocked();
    if (FAILED(hr)) {
        // The lock has been held since the push, so the last entry is still this one.
        requests_.pop_back();
    }
    return hr;
}

// Queues a command and makes sure a run will see it, or takes it back and fails. The caller holds
// lock_ and changes the requested state only on success.
HRESULT ModuleMediaSource::PostCommandLocked(const Command& command)
{
    try {
        commands_.push_back(command);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = EnsureRunLocked();
    if (FAILED(hr)) {
        commands_.pop_back();
    }
    return hr;
}

HRESULT ModuleMediaSource::EnsureRunLocked()
{
    // At most one run exists at a time, which is why the fields it alone works with, such as
    // state_ and renderedAhead_, are used without lock_.
    if (running_) {
        return S_OK;
    }
    const HRESULT hr = MFPutWorkItem(MFASYNC_CALLBACK_QUEUE_STANDARD, &runCallback_, nullptr);
    if (SUCCEEDED(hr)) {
        running_ = true;
    }
    return hr;
}

void ModuleMediaSource::RunOperations(IMFAsyncResult* /*result*/)
{
    // Does one thing per pass and chooses it anew each time: a command first, then a request, then
    // rendering ahead. The lock covers the choice only, so callers are not held up while a sample
    // is rendered.
    for (;;) {
        Command command;
        bool haveCommand = false;
        bool renderAhead = false;
        {
            ScopedLock lock(lock_);
            if (requestedState_ == State::ShutDown) {
                running_ = false;
                return;
            }
            // Commands overtake waiting requests, so a pause or seek takes effect before the next
            // sample.
            if (!commands_.empty()) {
                command = commands_.front();
                commands_.pop_front();
                haveCommand = true;
            } else if (state_ != State::Started || !streamActive_ || requests_.empty()) {
                if (!WantsRenderAhead()) {
                    // Cleared under the same lock under which the queues were found empty or not
                    // servable. Whatever is queued afterwards sees false and starts a new run, so
                    // nothing is left lying.
                    running_ = false;
                    return;
                }
                renderAhead = true;
            }
        }
        if (haveCommand) {
            Carry(command);
        } else if (renderAhead) {
            RenderAhead();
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
    case Command::Kind::Pause:
        state_ = State::Paused;
        SendEvent(events_.Get(), MESourcePaused, nullptr);
        if (streamActive_) {
            SendEvent(stream_.Events(), MEStreamPaused, nullptr);
        }
        return;
    case Command::Kind::Stop: {
        state_ = State::Stopped;
        // A sample rendered ahead belongs to the position being left.
        renderedAhead_.Reset();
        endRenderedAhead_ = false;
        // Declared outside the locked block, so the tokens are released after the lock is.
        std::deque<ComPtr<IUnknown>> dropped;
        {
            ScopedLock lock(lock_);
            dropped.swap(requests_);
        }
        if (streamActive_) {
            SendEvent(stream_.Events(), MEStreamStopped, nullptr);
        }
        SendEvent(events_.Get(), MESourceStopped, nullptr);
        return;
    }
    case Command::Kind::RateChange: {
        PROPVARIANT rate;
        PropVariantInit(&rate);
        rate.vt = VT_R4;
        rate.fltVal = 1.0f;
        SendEvent(events_.Get(), MESourceRateChanged, &rate);
        return;
    }
    }
}

void ModuleMediaSource::ApplyStart(const Command& command)
{
    // Uses the state reached, unlike Start. A position of 50000000 (5 s) given while paused is
    // reported as a seek; the same position after a stop is reported as a start.
    const bool seeks = command.hasPosition && state_ != State::Stopped;
    const bool restarts = command.hasPosition || state_ == State::Stopped;
    REFERENCE_TIME startTime = 0;
    {
        ScopedLock lock(playback_.Lock);
        if (restarts) {
            startTime = command.hasPosition ? command.position : 0;
            playback_.RestartAt(startTime);
            // Has to match the RestartAt position, because RenderSample adds the time since the
            // restart to it: after a restart at 30000000 the first sample is stamped 3 s.
            startReference_ = startTime;
            renderedAhead_.Reset();
            endRenderedAhead_ = false;
            restartsCarried_ = command.restart;
        } else {
            // Resumes where the next sample begins, one rendered ahead included.
            startTime = startReference_ + playback_.SamplesToReference(playback_.SamplesDelivered);
            if (renderedAhead_) {
                renderedAhead_->GetSampleTime(&startTime);
            }
        }
    }
    state_ = State::Started;
    streamActive_ = command.streamSelected;

    IUnknown* stream = static_cast<IMFMediaStream*>(&stream_);
    if (streamActive_) {
        // The stream is announced on the source's queue before any started or seeked event, as new
        // the first time and as updated from then on.
        SendObjectEvent(events_.Get(), streamStartedBefore_ ? MEUpdatedStream : MENewStream, stream);
        streamStartedBefore_ = true;
    }
    SendTimeEvent(events_.Get(), seeks ? MESourceSeeked : MESourceStarted, startTime);
    if (streamActive_) {
        SendTimeEvent(stream_.Events(), seeks ? MEStreamSeeked : MEStreamStarted, startTime);
    }
}

bool ModuleMediaSource::ServeOneRequest()
{
    ComPtr<IUnknown> token;
    {
        ScopedLock lock(lock_);
        if (requests_.empty()) {
            return false;
        }
        token = std::move(requests_.front());
        requests_.pop_front();
    }
    ComPtr<IMFSample> sample;
    HRESULT hr = S_FALSE;
    // The sample held is earlier than anything RenderSample would give now, so it must go first.
    // If the end was met while rendering ahead, hr stays S_FALSE and the end is reported below.
    if (renderedAhead_) {
        sample = std::move(renderedAhead_);
        hr = S_OK;
    } else if (!endRenderedAhead_) {
        hr = RenderSample(playback_, FramesPerSample(), startReference_, sample.Receive());
    }
    // Compared with S_OK, not tested with SUCCEEDED: S_FALSE is a success code that comes without
    // a sample.
    if (hr == S_OK && token) {
        hr = sample->SetUnknown(MFSampleExtension_Token, token.Get());
    }
    if (hr == S_OK) {
        SendObjectEvent(stream_.Events(), MEMediaSample, sample.Get());
        return true;
    }
    if (FAILED(hr)) {
        // Ignored on purpose, as every event: see SendEvent.
        stream_.Events()->QueueEventParamVar(MEError, GUID_NULL, hr, nullptr);
        return true;
    }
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
    SendEvent(events_.Get(), MEEndOfPresentation, nullptr);
    return true;
}

bool ModuleMediaSource::WantsRenderAhead() const
{
    // Needs no sample in hand, so at most one is held, and stops once the end has been met.
    return state_ == State::Started && streamActive_ && !renderedAhead_ && !endRenderedAhead_;
}

void ModuleMediaSource::RenderAhead()
{
    ComPtr<IMFSample> sample;
    const HRESULT hr = RenderSample(playback_, FramesPerSample(), startReference_, sample.Receive());
    if (hr == S_OK) {
        renderedAhead_ = std::move(sample);
    } else {
        // The end; or a failure, which the request will meet again and report.
        endRenderedAhead_ = hr == S_FALSE;
    }
}

std::int32_t ModuleMediaSource::FramesPerSample() const
{
    // The stream's requests carry no size.
    constexpr std::int64_t kNothingAsked = 0;
    const std::int64_t frames = block_frames::FramesPerBlock(playback_.Settings.BufferSize, kNothingAsked);
    // The limit is applied in 64 bits, before the narrowing.
    return static_cast<std::int32_t>(std::min<std::int64_t>(frames, PlaybackState::kMostFramesPerBlock));
}
