#include "module_media_source.h"

#include "mf_declarations.h"
#include "pcm_format.h"
#include "pcm_media_type.h"

#include <mfapi.h>
#include <mferror.h>
#include <oleauto.h>

#include <new>

namespace {

// The MIME type the registration gives the module formats.
constexpr wchar_t kModuleMimeType[] = L"audio/mod";
constexpr DWORD kStreamIdentifier = 0;

// A text of the module, empty when it has none.
std::wstring TakeText(HRESULT found, BSTR text)
{
    std::wstring result;
    if (SUCCEEDED(found) && text != nullptr) {
        result.assign(text, SysStringLen(text));
    }
    SysFreeString(text);
    return result;
}

} // namespace

ModuleMediaSource::ModuleMediaSource()
    : CUnknown(TEXT("Module media source"), nullptr), stream_(*this), runCallback_(*this)
{
    playback_.InitPlayback();
}

ModuleMediaSource::~ModuleMediaSource()
{
    playback_.ShutdownPlayback();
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
    if (!playback_.LoadModuleFromMemory(module.data(), module.size())) {
        return MF_E_UNSUPPORTED_BYTESTREAM_TYPE;
    }
    BSTR text = nullptr;
    HRESULT found = playback_.GetTagText("TITLE", &text);
    title_ = TakeText(found, text);
    text = nullptr;
    found = playback_.GetSongMessage(&text);
    songMessage_ = TakeText(found, text);

    HRESULT hr = MFCreateEventQueue(events_.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    return CreateDescriptor();
}

HRESULT ModuleMediaSource::CreateDescriptor()
{
    ComPtr<IMFMediaType> type;
    HRESULT hr = CreatePcmMediaType(PcmWaveFormat(playback_), type.Receive());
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
    const std::int32_t lengthModule = playback_.Length;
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

HRESULT STDMETHODCALLTYPE ModuleMediaSource::QueryInterface(REFIID riid, void** ppv)
{
    return GetOwner()->QueryInterface(riid, ppv);
}

ULONG STDMETHODCALLTYPE ModuleMediaSource::AddRef()
{
    return GetOwner()->AddRef();
}

ULONG STDMETHODCALLTYPE ModuleMediaSource::Release()
{
    return GetOwner()->Release();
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

HRESULT STDMETHODCALLTYPE ModuleMediaSource::GetEvent(DWORD flags, IMFMediaEvent** event)
{
    return events_->GetEvent(flags, event);
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state)
{
    return events_->BeginGetEvent(callback, state);
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event)
{
    return events_->EndGetEvent(result, event);
}

HRESULT STDMETHODCALLTYPE ModuleMediaSource::QueueEvent(MediaEventType type, REFGUID extendedType,
                                                        HRESULT status, const PROPVARIANT* value)
{
    return events_->QueueEventParamVar(type, extendedType, status, value);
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
    // Ignored on purpose: queues that will not shut down have nobody to tell.
    if (events_) {
        events_->Shutdown();
    }
    if (stream_.Events() != nullptr) {
        stream_.ShutdownEvents();
    }
    return S_OK;
}

HRESULT ModuleMediaSource::CheckNotShutDown()
{
    ScopedLock lock(lock_);
    return requestedState_ == State::ShutDown ? MF_E_SHUTDOWN : S_OK;
}
