/*
 * Plays or captures a file through Media Foundation. Open resolves the path to a media source and
 * reads its description; from there the output decides the path. For the audio device, Start opens
 * a media session and Poll follows its progress. For a capture, Start does nothing and each Poll
 * pulls samples from a source reader into the capture. The platform's startup result is kept from
 * construction, because Open has to report it and the destructor has to balance it.
 */
#include "media_foundation_backend.h"

#include "byte_stream_handler_clsid.h"
#include "byte_stream_handler_entries.h"
#include "file_names.h"
#include "guid_string.h"
#include "player_failures.h"
#include "player_text.h"
#include "registry_key.h"
#include "song_choice.h"

#include <mfapi.h>
#include <mferror.h>
#include <propsys.h>

#include <algorithm>
#include <string>

namespace {

// The position keeps its initial value, so a failed status does not tell how far playback came.
PlaybackStatus Failed(const std::wstring& message)
{
    PlaybackStatus status;
    status.state = RunState::Failed;
    status.failure = message;
    return status;
}

// Whether our handler's value is under the extension's ByteStreamHandlers key.
bool HandlerRegisteredFor(const std::wstring& extension)
{
    // The key is an array of char, widened one by one; the - 1 drops its terminator, which would
    // otherwise end the path before the extension.
    const std::wstring key =
        std::wstring(kByteStreamHandlersKey, kByteStreamHandlersKey + sizeof(kByteStreamHandlersKey) - 1) +
        L"\\" + extension;
    RegistryKey handlers;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, handlers.Receive()) !=
        ERROR_SUCCESS) {
        return false;
    }
    const GuidWideString classId = FormatGuidWide(CLSID_ModuleByteStreamHandler);
    // The handler's class ID is the name of the value. With no buffers passed, the query only
    // tests that the value exists.
    return RegQueryValueExW(handlers.Get(), classId.data(), nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

std::wstring MetadataText(IMFMetadata* metadata, const wchar_t* name)
{
    PROPVARIANT value;
    PropVariantInit(&value);
    std::wstring text;
    // Anything but a non-null wide string leaves the text empty. The string is copied before
    // PropVariantClear frees it.
    if (SUCCEEDED(metadata->GetProperty(name, &value)) && value.vt == VT_LPWSTR && value.pwszVal != nullptr) {
        text = value.pwszVal;
    }
    PropVariantClear(&value);
    return text;
}

// Fills the format from the first stream's current media type. Each step runs only if the one
// before it succeeded, so the first error is the one returned.
HRESULT PcmFormatOf(IMFPresentationDescriptor* descriptor, WAVEFORMATEX& format)
{
    BOOL selected = FALSE;
    ComPtr<IMFStreamDescriptor> stream;
    HRESULT hr = descriptor->GetStreamDescriptorByIndex(0, &selected, stream.Receive());
    ComPtr<IMFMediaTypeHandler> handler;
    if (SUCCEEDED(hr)) {
        hr = stream->GetMediaTypeHandler(handler.Receive());
    }
    ComPtr<IMFMediaType> type;
    if (SUCCEEDED(hr)) {
        hr = handler->GetCurrentMediaType(type.Receive());
    }
    if (FAILED(hr)) {
        return hr;
    }
    // The tag is set without looking at the stream's subtype; the other figures come from its
    // attributes, with 0 for a missing one.
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_NUM_CHANNELS, 0));
    format.nSamplesPerSec = MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_SAMPLES_PER_SECOND, 0);
    format.wBitsPerSample =
        static_cast<WORD>(MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_BITS_PER_SAMPLE, 0));
    format.nBlockAlign = static_cast<WORD>(MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_BLOCK_ALIGNMENT, 0));
    format.nAvgBytesPerSec = MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_AVG_BYTES_PER_SECOND, 0);
    format.cbSize = 0;
    // Channels, sample rate and block size must be present for the format to count. Bit depth and
    // byte rate may be 0.
    return format.nChannels != 0 && format.nSamplesPerSec != 0 && format.nBlockAlign != 0 ? S_OK : E_FAIL;
}

// Gathers what the source offers and leaves the rest at its initial value: a missing duration,
// format or metadata is not an error.
ModuleDescription DescriptionOf(IMFMediaSource* source)
{
    ModuleDescription description;
    ComPtr<IMFPresentationDescriptor> descriptor;
    if (FAILED(source->CreatePresentationDescriptor(descriptor.Receive()))) {
        return description;
    }
    UINT64 duration = 0;
    if (SUCCEEDED(descriptor->GetUINT64(MF_PD_DURATION, &duration))) {
        // Both sides count in units of 100 nanoseconds, so no scaling is needed.
        description.durationReference = static_cast<REFERENCE_TIME>(duration);
    }
    description.hasFormat = SUCCEEDED(PcmFormatOf(descriptor.Get(), description.format));
    ComPtr<IMFMetadataProvider> provider;
    ComPtr<IMFMetadata> metadata;
    if (SUCCEEDED(MFGetService(source, MF_METADATA_PROVIDER_SERVICE, IID_IMFMetadataProvider,
                               provider.ReceiveVoid())) &&
        SUCCEEDED(provider->GetMFMetadata(descriptor.Get(), 0, 0, metadata.Receive()))) {
        description.title = MetadataText(metadata.Get(), L"Title");
        description.songMessage = MetadataText(metadata.Get(), L"Description");
    }
    return description;
}

} // namespace

// A constructor has no result to return, so a failed startup is stored here and reported by Open.
MediaFoundationBackend::MediaFoundationBackend(std::optional<ULONG> song)
    : startup_(MFStartup(MF_VERSION, MFSTARTUP_FULL)), song_(song)
{
}

// The order matters: the session is closed first, then the reader and the source let go, and the
// platform shut down last, since these objects need it running. MFShutdown must pair with a
// successful MFStartup only.
MediaFoundationBackend::~MediaFoundationBackend()
{
    Stop();
    // A reader made without attributes shuts its source down when it is released, so the Shutdown
    // below may well find that done.
    reader_ = nullptr;
    if (source_) {
        // Ignored on purpose: there is nothing left to do with a source that fails it.
        source_->Shutdown();
        source_ = nullptr;
    }
    if (SUCCEEDED(startup_)) {
        MFShutdown();
    }
}

bool MediaFoundationBackend::Open(const std::wstring& loadPath, const std::wstring& shownName,
                                  PlayerOutput output, PcmCapture* capture, PlayerFailure* failure)
{
    if (FAILED(startup_)) {
        return FailWith(failure, L"cannot start Media Foundation", startup_);
    }
    if (!Resolve(loadPath, shownName, failure)) {
        return false;
    }
    // Moves the source out of the member that OpenSource is about to assign, while this local
    // reference keeps it alive during the call.
    ComPtr<IMFMediaSource> source = std::move(source_);
    return OpenSource(source.Get(), output, capture, failure);
}

// Turns the path into source_. A module extension and any other one fail in different ways, so
// that the user learns whether the handler, the file or the system is at fault.
bool MediaFoundationBackend::Resolve(const std::wstring& loadPath, const std::wstring& shownName,
                                     PlayerFailure* failure)
{
    const std::wstring extension = FileExtensionOf(loadPath);
    const bool moduleExtension = IsModuleExtension(extension);
    // Checked before resolving, so a missing registration gets its own exit code and message
    // instead of a general resolver error.
    if (moduleExtension && !HandlerRegisteredFor(extension)) {
        return Fail(failure, PlayerExit::FilterNotRegistered,
                    NotRegisteredMessage(kMediaFoundationWords, extension));
    }
    ComPtr<IMFSourceResolver> resolver;
    HRESULT hr = MFCreateSourceResolver(resolver.Receive());
    if (FAILED(hr)) {
        return FailWith(failure, L"cannot create the source resolver", hr);
    }
    // The song goes to our byte-stream handler in the resolver's property store.
    ComPtr<IPropertyStore> properties;
    // Without a chosen song the store stays null and the resolver gets no properties.
    if (song_) {
        hr = PSCreateMemoryPropertyStore(IID_IPropertyStore, properties.ReceiveVoid());
        if (FAILED(hr)) {
            return FailWith(failure, L"cannot create a property store", hr);
        }
        PROPVARIANT value;
        PropVariantInit(&value);
        // A VT_UI4 value owns no memory, so it needs no PropVariantClear.
        value.vt = VT_UI4;
        value.ulVal = *song_;
        hr = properties->SetValue(PKEY_Tralmo_Song, value);
        if (FAILED(hr)) {
            return FailWith(failure, L"cannot name the song in a property store", hr);
        }
    }
    MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
    ComPtr<IUnknown> object;
    // This call blocks until the source exists. The flag asks for a media source rather than a
    // bare byte stream.
    hr = resolver->CreateObjectFromURL(loadPath.c_str(), MF_RESOLUTION_MEDIASOURCE, properties.Get(), &type,
                                       object.Receive());
    // Must come before the general failure test below, which would also catch this code: here the
    // content was refused, there opening failed for some other reason.
    if (moduleExtension && hr == MF_E_UNSUPPORTED_BYTESTREAM_TYPE) {
        return Fail(failure, PlayerExit::NotPlayable, NotAModuleMessage(kMediaFoundationWords, shownName));
    }
    if (moduleExtension && FAILED(hr)) {
        return FailWith(failure, L"cannot open " + shownName, hr);
    }
    // For a name without a module extension, every failure means that the file is not playable.
    if (FAILED(hr)) {
        return Fail(failure, PlayerExit::NotPlayable,
                    NotPlayableMessage(kMediaFoundationWords, loadPath, shownName,
                                       L"is not a module, nor a file Media Foundation can play (" +
                                           HresultText(hr) + L")"));
    }
    hr = object->QueryInterface(IID_IMFMediaSource, source_.ReceiveVoid());
    if (FAILED(hr)) {
        return Fail(failure, PlayerExit::NotPlayable,
                    shownName + L" gives no media source (" + HresultText(hr) + L")");
    }
    return true;
}

bool MediaFoundationBackend::OpenSource(IMFMediaSource* source, PlayerOutput output, PcmCapture* capture,
                                        PlayerFailure* failure)
{
    // Keeps the source for Start and for the shutdown in the destructor, and reads the description
    // before anything runs.
    source_ = ComPtr<IMFMediaSource>(source);
    output_ = output;
    capture_ = capture;
    description_ = DescriptionOf(source);
    // Without a usable format no reader is made and the call still succeeds, so a capture may be
    // polled only when the description has a format.
    if (output == PlayerOutput::Capture && description_.hasFormat) {
        const HRESULT hr = MFCreateSourceReaderFromMediaSource(source, nullptr, reader_.Receive());
        if (FAILED(hr)) {
            return FailWith(failure, L"cannot create the source reader", hr);
        }
    }
    return true;
}

bool MediaFoundationBackend::Start(PlayerFailure* failure)
{
    if (output_ != PlayerOutput::AudioDevice) {
        return true; // the source reader starts the source with its first read
    }
    // Open reports through this which step failed, and the message is chosen by it.
    SessionOpenStep failedStep = SessionOpenStep::Topology;
    const HRESULT hr = session_.Open(source_.Get(), &failedStep);
    if (FAILED(hr)) {
        const wchar_t* step = failedStep == SessionOpenStep::Topology  ? L"cannot describe the audio path"
                              : failedStep == SessionOpenStep::Session ? L"cannot create the media session"
                                                                       : L"cannot set the audio path";
        return FailWith(failure, step, hr);
    }
    return true;
}

PlaybackStatus MediaFoundationBackend::Poll(DWORD waitMilliseconds)
{
    return output_ == PlayerOutput::AudioDevice ? PollSession(waitMilliseconds)
                                                : PollReader(waitMilliseconds);
}

// Pulls PCM on the caller's thread. The position is left at its initial value, since progress
// shows in the capture instead.
PlaybackStatus MediaFoundationBackend::PollReader(DWORD waitMilliseconds)
{
    PlaybackStatus status;
    const ULONGLONG deadline = GetTickCount64() + waitMilliseconds;
    // Reads at least once, even with a wait of 0, and then until the deadline. A read blocks, so
    // the call may run past that time. A failed write to the capture also ends the loop but does
    // not change the state: the caller must look at the capture's WriteResult.
    do {
        DWORD flags = 0;
        LONGLONG timestamp = 0;
        ComPtr<IMFSample> sample;
        HRESULT hr = reader_->ReadSample(static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM), 0, nullptr,
                                         &flags, &timestamp, sample.Receive());
        if (FAILED(hr)) {
            return Failed(L"reading the PCM failed (" + HresultText(hr) + L")");
        }
        // A successful read may bring no sample, for instance at the end of the stream.
        if (sample) {
            ComPtr<IMFMediaBuffer> buffer;
            // A sample may consist of several buffers; this gives one block to append.
            hr = sample->ConvertToContiguousBuffer(buffer.Receive());
            BYTE* data = nullptr;
            DWORD lengthBytes = 0;
            if (SUCCEEDED(hr)) {
                hr = buffer->Lock(&data, nullptr, &lengthBytes);
            }
            if (SUCCEEDED(hr)) {
                // The data pointer is valid only between Lock and Unlock, so the append has to
                // happen here.
                capture_->Append(data, lengthBytes);
                buffer->Unlock();
            }
            if (FAILED(hr)) {
                return Failed(L"reading the PCM failed (" + HresultText(hr) + L")");
            }
        }
        // Tested after the append, so a sample that arrives together with the end flag is kept.
        if ((flags & MF_SOURCE_READERF_ENDOFSTREAM) != 0) {
            status.state = RunState::Ended;
            return status;
        }
    } while (GetTickCount64() < deadline && SUCCEEDED(capture_->WriteResult()));
    return status;
}

// Translates the session's progress into the player's status. Failures are worded by the stage
// they came from, with the HRESULT in brackets.
PlaybackStatus MediaFoundationBackend::PollSession(DWORD waitMilliseconds)
{
    const SessionStatus session = session_.Poll(waitMilliseconds);
    PlaybackStatus status;
    status.positionReference = session.positionReference;
    if (session.progress == SessionProgress::Ended) {
        status.state = RunState::Ended;
    } else if (session.progress == SessionProgress::Failed) {
        const std::wstring result = L" (" + HresultText(session.failureResult) + L")";
        switch (session.failure) {
        case SessionFailure::Events:
            return Failed(L"the media session failed" + result);
        case SessionFailure::AudioPath:
            return Failed(L"no audio path to the default audio device" + result);
        case SessionFailure::Start:
            return Failed(L"cannot start playback" + result);
        case SessionFailure::Error:
            // The one failure reported without a result code.
            return Failed(L"playback failed");
        case SessionFailure::Playback:
        case SessionFailure::None:
            return Failed(L"playback failed" + result);
        }
    }
    return status;
}

void MediaFoundationBackend::Stop()
{
    // Also reached when no session was opened, from a capture or the destructor. The source and
    // reader stay until destruction.
    session_.Close();
}
