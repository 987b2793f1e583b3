#include "module_media_source.h"

#include "mf_declarations.h"
#include "module_metadata.h"
#include "module_properties.h"
#include "module_property_store.h"
#include "time_base.h"

#include <mfapi.h>
#include <mferror.h>

#include <new>

namespace {

// The MIME type the registration gives the module formats.
constexpr wchar_t kModuleMimeType[] = L"audio/mod";
constexpr DWORD kStreamIdentifier = 0;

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

constexpr float kOnlyRate = 1.0f;

HRESULT CheckRateQuery(MFRATE_DIRECTION direction, BOOL thin, float* rate)
{
    if (rate == nullptr) {
        return E_POINTER;
    }
    if (direction == MFRATE_REVERSE) {
        return MF_E_REVERSE_UNSUPPORTED;
    }
    if (thin) {
        return MF_E_THINNING_UNSUPPORTED;
    }
    *rate = kOnlyRate;
    return S_OK;
}

} // namespace

ModuleMediaSource::ModuleMediaSource()
    : ForwardingUnknown(TEXT("Module media source"), nullptr), stream_(*this), runCallback_(*this)
{
}

HRESULT ModuleMediaSource::Create(const std::vector<std::uint8_t>& module, IMFMediaSource** source)
{
    if (source == nullptr) {
        return E_POINTER;
    }
    *source = nullptr;
    try {
        ComPtr<IMFMediaSource> created(new ModuleMediaSource());
        const HRESULT hr = static_cast<ModuleMediaSource*>(created.Get())->Initialize(module);
        if (FAILED(hr)) {
            // Nothing was handed out, so nobody else will shut it down.
            created->Shutdown();
            return hr;
        }
        *source = created.Detach();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ModuleMediaSource::Initialize(const std::vector<std::uint8_t>& module)
{
    HRESULT hr = playback_.Load(module);
    if (FAILED(hr)) {
        return hr;
    }
    hr = CreateEventQueue();
    if (FAILED(hr)) {
        return hr;
    }
    return CreateDescriptor();
}

HRESULT ModuleMediaSource::CreateDescriptor()
{
    ComPtr<IMFMediaType> type;
    HRESULT hr = playback_.CreateMediaType(type.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    IMFMediaType* types[] = {type.Get()};
    ComPtr<IMFStreamDescriptor> streamDescriptor;
    hr = MFCreateStreamDescriptor(kStreamIdentifier, 1, types, streamDescriptor.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    ComPtr<IMFMediaTypeHandler> typeHandler;
    hr = streamDescriptor->GetMediaTypeHandler(typeHandler.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    hr = typeHandler->SetCurrentMediaType(type.Get());
    if (FAILED(hr)) {
        return hr;
    }
    IMFStreamDescriptor* streams[] = {streamDescriptor.Get()};
    hr = MFCreatePresentationDescriptor(1, streams, descriptor_.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    hr = descriptor_->SelectStream(0);
    if (FAILED(hr)) {
        return hr;
    }
    // A length that was not measured is left out: the duration is unknown.
    const std::int32_t lengthModule = playback_.LengthModule();
    if (lengthModule >= 0) {
        hr = descriptor_->SetUINT64(MF_PD_DURATION,
                                    static_cast<UINT64>(PlaybackState::ModuleToReference(lengthModule)));
        if (FAILED(hr)) {
            return hr;
        }
    }
    hr = descriptor_->SetString(kPresentationMimeTypeAttribute, kModuleMimeType);
    if (FAILED(hr)) {
        return hr;
    }
    return stream_.Initialize(streamDescriptor.Get());
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IMFMediaSource) || IsEqualIID(riid, IID_IMFMediaEventGenerator)) {
        return GetInterface(static_cast<IMFMediaSource*>(this), ppv);
    }
    if (IsEqualIID(riid, IID_IMFGetService)) {
        return GetInterface(static_cast<IMFGetService*>(this), ppv);
    }
    if (IsEqualIID(riid, IID_IMFRateSupport)) {
        return GetInterface(static_cast<IMFRateSupport*>(this), ppv);
    }
    if (IsEqualIID(riid, IID_IMFRateControl)) {
        return GetInterface(static_cast<IMFRateControl*>(this), ppv);
    }
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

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
    return descriptor_->Clone(descriptor);
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::Shutdown()
{
    std::deque<Command> commands;
    std::deque<ComPtr<IUnknown>> requests;
    {
        ScopedLock lock(lock_);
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

HRESULT ModuleMediaSource::CheckNotShutDown()
{
    ScopedLock lock(lock_);
    return requestedState_ == State::ShutDown ? MF_E_SHUTDOWN : S_OK;
}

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

    ScopedLock lock(lock_);
    if (requestedState_ == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    const bool restarts = command.hasPosition || requestedState_ == State::Stopped;
    command.restart = restarts ? restartsAsked_ + 1 : restartsAsked_;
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
    return PostTransitionLocked(Command::Kind::Stop, State::Stopped);
}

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

void ModuleMediaSource::RunOperations(IMFAsyncResult* /*result*/)
{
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
            if (!commands_.empty()) {
                command = commands_.front();
                commands_.pop_front();
                haveCommand = true;
            } else if (state_ != State::Started || !streamActive_ || requests_.empty()) {
                if (!WantsRenderAhead()) {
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

void ModuleMediaSource::ApplyStart(const Command& command)
{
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
        ScopedLock lock(lock_);
        if (requests_.empty()) {
            return false;
        }
        token = std::move(requests_.front());
        requests_.pop_front();
    }
    ComPtr<IMFSample> sample;
    HRESULT hr = playback_.TakeNextSample(sample.Receive());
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
    SendEvent(Events(), MEEndOfPresentation, nullptr);
    return true;
}

bool ModuleMediaSource::WantsRenderAhead() const
{
    return state_ == State::Started && streamActive_ && playback_.CanRenderAhead();
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::GetService(REFGUID service, REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    const HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    if (IsEqualGUID(service, MF_METADATA_PROVIDER_SERVICE)) {
        if (!IsEqualIID(riid, IID_IMFMetadataProvider)) {
            return E_NOINTERFACE;
        }
        return GetInterface(static_cast<IMFMetadataProvider*>(this), ppv);
    }
    if (IsEqualGUID(service, MF_PROPERTY_HANDLER_SERVICE)) {
        return CreatePropertyStore(riid, ppv);
    }
    if (IsEqualGUID(service, MF_RATE_CONTROL_SERVICE)) {
        if (IsEqualIID(riid, IID_IMFRateSupport)) {
            return GetInterface(static_cast<IMFRateSupport*>(this), ppv);
        }
        if (IsEqualIID(riid, IID_IMFRateControl)) {
            return GetInterface(static_cast<IMFRateControl*>(this), ppv);
        }
        return E_NOINTERFACE;
    }
    return MF_E_UNSUPPORTED_SERVICE;
}

HRESULT ModuleMediaSource::CreatePropertyStore(REFIID riid, void** ppv) const
{
    try {
        // What the property handler gives for the same file; the length is
        // the one the load measured (none when it measured none).
        ModuleProperties properties;
        properties.Title = WithWindowsLineBreaks(playback_.Title());
        properties.Comment = WithWindowsLineBreaks(playback_.SongMessage());
        const std::int32_t lengthModule = playback_.LengthModule();
        if (lengthModule >= 0) {
            properties.DurationReference =
                static_cast<std::uint64_t>(time_base::ModuleToReference(lengthModule));
        }
        return ModulePropertyStore::CreateWithProperties(properties, riid, ppv);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::GetSlowestRate(MFRATE_DIRECTION direction, BOOL thin,
                                                            float* rate)
{
    const HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    return CheckRateQuery(direction, thin, rate);
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::GetFastestRate(MFRATE_DIRECTION direction, BOOL thin,
                                                            float* rate)
{
    const HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    return CheckRateQuery(direction, thin, rate);
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::IsRateSupported(BOOL thin, float rate, float* nearestRate)
{
    const HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    if (nearestRate != nullptr) {
        *nearestRate = kOnlyRate;
    }
    if (thin) {
        return MF_E_THINNING_UNSUPPORTED;
    }
    return rate == kOnlyRate ? S_OK : MF_E_UNSUPPORTED_RATE;
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::SetRate(BOOL thin, float rate)
{
    if (thin) {
        return MF_E_THINNING_UNSUPPORTED;
    }
    if (rate != kOnlyRate) {
        return MF_E_UNSUPPORTED_RATE;
    }
    ScopedLock lock(lock_);
    if (requestedState_ == State::ShutDown) {
        return MF_E_SHUTDOWN;
    }
    // The rate does not change, but whoever set it waits for the event.
    Command command;
    command.kind = Command::Kind::RateChange;
    return PostCommandLocked(command);
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::GetRate(BOOL* thin, float* rate)
{
    if (rate == nullptr) {
        return E_POINTER;
    }
    const HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    if (thin != nullptr) {
        *thin = FALSE;
    }
    *rate = kOnlyRate;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::GetMFMetadata(IMFPresentationDescriptor* descriptor,
                                                           DWORD streamIdentifier, DWORD /*flags*/,
                                                           IMFMetadata** metadata)
{
    if (metadata == nullptr) {
        return E_POINTER;
    }
    *metadata = nullptr;
    if (descriptor == nullptr) {
        return E_INVALIDARG;
    }
    const HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    // The module's texts describe the presentation; its stream has none of its own.
    if (streamIdentifier != 0) {
        return MF_E_PROPERTY_NOT_FOUND;
    }
    return ModuleMetadata::Create(playback_.Title(), playback_.SongMessage(), metadata);
}
