// The media source's making: the module loaded, the event queue and the
// presentation descriptor, its interfaces found, and the shutdown check every
// entry point makes.
#include "module_media_source.h"

#include "mf_declarations.h"
#include "song_choice.h"

#include <mfapi.h>
#include <mferror.h>

#include <new>

namespace {

// The MIME type the registration gives the module formats.
constexpr wchar_t kModuleMimeType[] = L"audio/mod";
// This is the identifier put in the stream descriptor; the 0 given to SelectStream is an index,
// which merely has the same value.
constexpr DWORD kStreamIdentifier = 0;

} // namespace

// The stream and the run callback are given the source while it is still being built; the callback
// just stores the reference and uses it once a work item is queued.
ModuleMediaSource::ModuleMediaSource()
    : ForwardingUnknown(TEXT("Module media source"), nullptr), stream_(*this), runCallback_(*this)
{
}

// Hands out a source only when it is fully set up. The ComPtr holds it until Detach passes that
// reference to the caller, so every earlier exit releases it, and *source stays null on failure.
HRESULT ModuleMediaSource::Create(const std::vector<std::uint8_t>& module, std::optional<std::int32_t> song,
                                  IMFMediaSource** source)
{
    if (source == nullptr) {
        return E_POINTER;
    }
    *source = nullptr;
    try {
        ComPtr<IMFMediaSource> created(new ModuleMediaSource());
        const HRESULT hr = static_cast<ModuleMediaSource*>(created.Get())->Initialize(module, song);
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

// The order matters: a song can be chosen only once the module is loaded, and the descriptor reads
// the length, song count and chosen song from playback_, so it has to come last. The first failure
// ends the setup and goes back to Create.
HRESULT ModuleMediaSource::Initialize(const std::vector<std::uint8_t>& module,
                                      std::optional<std::int32_t> song)
{
    HRESULT hr = playback_.Load(module);
    if (FAILED(hr)) {
        return hr;
    }
    // Without a value ChooseSong is not called at all, which differs from passing kAllSongs.
    if (song) {
        hr = playback_.ChooseSong(*song);
        if (FAILED(hr)) {
            return hr;
        }
    }
    hr = CreateEventQueue();
    if (FAILED(hr)) {
        return hr;
    }
    return CreateDescriptor();
}

// Builds the descriptor from the inside out: media type, stream descriptor, presentation
// descriptor, then the attributes that describe the module. The stream gets the same stream
// descriptor that the presentation holds.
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
    // Listing a type does not make it current, so the only one offered is set here and clients can
    // read the format without choosing it first.
    hr = typeHandler->SetCurrentMediaType(type.Get());
    if (FAILED(hr)) {
        return hr;
    }
    IMFStreamDescriptor* streams[] = {streamDescriptor.Get()};
    hr = MFCreatePresentationDescriptor(1, streams, descriptor_.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    // A new presentation descriptor has no stream selected. Selecting the only one lets a client
    // start playback with the descriptor unchanged, in line with streamSelected_ starting as true.
    hr = descriptor_->SelectStream(0);
    if (FAILED(hr)) {
        return hr;
    }
    // A length that was not measured is left out: the duration is unknown.
    const REFERENCE_TIME durationReference = playback_.DurationReference();
    // Zero counts as a measured length and is written; only a negative value leaves the attribute
    // out. The check also keeps a negative number from turning into a huge unsigned one in the
    // cast.
    if (durationReference >= 0) {
        hr = descriptor_->SetUINT64(MF_PD_DURATION, static_cast<UINT64>(durationReference));
        if (FAILED(hr)) {
            return hr;
        }
    }
    hr = descriptor_->SetUINT32(MF_PD_TRALMO_SONG_COUNT, playback_.SongCount());
    if (FAILED(hr)) {
        return hr;
    }
    const std::int32_t chosen = playback_.ChosenSong();
    // Playing all songs has its own value in the attribute, so kAllSongs is translated and not
    // cast; an index passes through as it is, song 2 as 2.
    hr = descriptor_->SetUINT32(MF_PD_TRALMO_SONG, chosen == PlaybackState::kAllSongs
                                                       ? kTralmoAllSongs
                                                       : static_cast<UINT32>(chosen));
    if (FAILED(hr)) {
        return hr;
    }
    hr = descriptor_->SetString(kPresentationMimeTypeAttribute, kModuleMimeType);
    if (FAILED(hr)) {
        return hr;
    }
    return stream_.Initialize(streamDescriptor.Get());
}

// IMFMediaEventGenerator is a base of IMFMediaSource, so one pointer answers for both.
// IMFMetadataProvider is not answered here, although the class implements it: clients get it
// through GetService.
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

// The answer holds only for the moment lock_ was held, as a shutdown may follow at once. Code that
// must act on the state has to check requestedState_ under its own hold of the lock, as
// QueueSampleRequest does, and must not call this while holding it.
HRESULT ModuleMediaSource::CheckNotShutDown()
{
    ScopedLock lock(lock_);
    return requestedState_ == State::ShutDown ? MF_E_SHUTDOWN : S_OK;
}
