// IMFMediaSource of the media source: each command is checked on the
// caller's thread and queued for the run (media_source_run.cpp), which
// carries it out; Shutdown alone takes effect at once.
#include "module_media_source.h"

#include <mfapi.h>
#include <mferror.h>

HRESULT STDMETHODCALLTYPE ModuleMediaSource::GetCharacteristics(DWORD* characteristics)
{
    if (characteristics == nullptr) {
        return E_POINTER;
    }
    const HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    *characteristics = MFMEDIASOURCE_CAN_SEEK | MFMEDIASOURCE_CAN_PAUSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE
ModuleMediaSource::CreatePresentationDescriptor(IMFPresentationDescriptor** descriptor)
{
    if (descriptor == nullptr) {
        return E_POINTER;
    }
    *descriptor = nullptr;
    const HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    // A clone, so that streams the caller selects or deselects do not change the source's own
    // descriptor.
    return descriptor_->Clone(descriptor);
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::Shutdown()
{
    // Declared outside the locked block, so that what the queues held is released only when this
    // returns, with the lock no longer held.
    std::deque<Command> commands;
    std::deque<ComPtr<IUnknown>> requests;
    {
        ScopedLock lock(lock_);
        // A second call stops here, so the event queue and the stream are shut down once.
        if (requestedState_ == State::ShutDown) {
            return MF_E_SHUTDOWN;
        }
        requestedState_ = State::ShutDown;
        commands.swap(commands_);
        requests.swap(requests_);
    }
    ShutdownEventQueue();
    stream_.Shutdown();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::Start(IMFPresentationDescriptor* descriptor,
                                                   const GUID* timeFormat, const PROPVARIANT* startPosition)
{
    if (descriptor == nullptr || startPosition == nullptr) {
        return E_INVALIDARG;
    }
    // Null and GUID_NULL both mean 100 ns units, the one format taken.
    if (timeFormat != nullptr && !IsEqualGUID(*timeFormat, GUID_NULL)) {
        return MF_E_UNSUPPORTED_TIME_FORMAT;
    }
    Command command;
    command.kind = Command::Kind::Start;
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
    // The descriptor must hold exactly one stream. That stream may be deselected: the command
    // carries the choice on to the run.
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

    // Taken only after the calls into the caller's descriptor, so that none of its code runs under
    // our lock.
    ScopedLock lock(lock_);
    if (requestedState_ == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    // A position, or a start from Stopped, begins a new restart; an empty position while started
    // or paused carries on. With restartsAsked_ at 3, the first kind of command carries 4 and the
    // second 3.
    const bool restarts = command.hasPosition || requestedState_ == State::Stopped;
    command.restart = restarts ? restartsAsked_ + 1 : restartsAsked_;
    // The fields below change only once the command is queued, so a failed post leaves the
    // requested state and the restart count as they were.
    hr = PostCommandLocked(command);
    if (FAILED(hr)) {
        return hr;
    }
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
    // Judged by the state last asked for, not by what the run has reached: Pause may follow Start
    // at once, but a second Pause is refused.
    if (requestedState_ != State::Started) {
        return MF_E_INVALID_STATE_TRANSITION;
    }
    return PostTransitionLocked(Command::Kind::Pause, State::Paused);
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::Stop()
{
    ScopedLock lock(lock_);
    if (requestedState_ == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    // Unlike Pause, this is accepted from any state but ShutDown, even when already stopped.
    return PostTransitionLocked(Command::Kind::Stop, State::Stopped);
}
