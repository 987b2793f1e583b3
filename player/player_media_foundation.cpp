/*
 * Opens a module as a Media Foundation source, then prints its description, writes its PCM to a
 * WAV file or plays it on the audio device. RunThroughMediaFoundation drives the run: it starts
 * the platform, has OpenSource resolve the path and has Describe read title, length and format
 * once for whichever mode follows. Steps report through a PlayerFailure, where PlayerExit::Done
 * lets the run carry on. Playback is left to PlayInSession, while WriteWav pulls the samples
 * itself through a source reader. Cleanup rests on destructors, so the order of the locals in
 * RunThroughMediaFoundation matters.
 */
#include "player_media_foundation.h"

#include "byte_stream_handler_clsid.h"
#include "byte_stream_handler_entries.h"
#include "com_ptr.h"
#include "console_output.h"
#include "guid_string.h"
#include "invocation.h"
#include "module_extensions.h"
#include "player_media_foundation_session.h"
#include "player_text.h"
#include "registry_key.h"
#include "run_settings.h"
#include "wav_file_writer.h"

#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <string>

namespace {

// Times count 100 ns units, so one second is 10,000,000 of them.
constexpr REFERENCE_TIME kReferencePerSecond = 10000000;
constexpr int kBarWidthCharacters = 30;

PlayerFailure Failure(PlayerExit exit, const std::wstring& message)
{
    return PlayerFailure{exit, message};
}

PlayerFailure Done()
{
    return PlayerFailure{PlayerExit::Done, std::wstring()};
}

// Media Foundation started for the player's run.
class MediaFoundationStartup {
public:
    MediaFoundationStartup() : result_(MFStartup(MF_VERSION, MFSTARTUP_FULL)) {}
    ~MediaFoundationStartup()
    {
        // MFShutdown balances a successful MFStartup; after a failed start there is nothing to
        // undo.
        if (SUCCEEDED(result_)) {
            MFShutdown();
        }
    }
    // A copy would call MFShutdown a second time for a single MFStartup.
    MediaFoundationStartup(const MediaFoundationStartup&) = delete;
    MediaFoundationStartup& operator=(const MediaFoundationStartup&) = delete;
    HRESULT Result() const { return result_; }

private:
    HRESULT result_;
};

// Shuts the source down when the run is over, as its user must.
class SourceShutdown {
public:
    // Borrows the pointer without taking a reference: whoever holds the source must outlive this
    // object, and the pointer must not be null, because the destructor calls through it unchecked.
    explicit SourceShutdown(IMFMediaSource* source) : source_(source) {}
    ~SourceShutdown()
    {
        // Ignored on purpose: there is nothing left to do with a source that fails it.
        source_->Shutdown();
    }
    SourceShutdown(const SourceShutdown&) = delete;
    SourceShutdown& operator=(const SourceShutdown&) = delete;

private:
    IMFMediaSource* source_;
};

// The extension with its dot, or empty when the last component has none. In "C:\songs.old\tune"
// the last dot is at 8 and the last slash at 12, so the dot belongs to the folder and the result
// is empty; "tune.it" gives ".it".
std::wstring ExtensionOf(const std::wstring& path)
{
    const std::wstring::size_type dot = path.find_last_of(L'.');
    const std::wstring::size_type slash = path.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) {
        return std::wstring();
    }
    return path.substr(dot);
}

// Whether our handler's value is under the extension's ByteStreamHandlers key.
bool HandlerRegisteredFor(const std::wstring& extension)
{
    // The constant is widened character by character; the -1 leaves out its terminating null,
    // which would otherwise end the key name before the extension.
    const std::wstring key =
        std::wstring(kByteStreamHandlersKey, kByteStreamHandlersKey + sizeof(kByteStreamHandlersKey) - 1) +
        L"\\" + extension;
    RegistryKey handlers;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, handlers.Receive()) !=
        ERROR_SUCCESS) {
        return false;
    }
    const GuidWideString classId = FormatGuidWide(CLSID_ModuleByteStreamHandler);
    // Handlers are listed as values named by their class ID, so it is enough that the value
    // exists; its data is not read.
    return RegQueryValueExW(handlers.Get(), classId.data(), nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

// Ignores case, so ".IT" matches an entry ".it". The entries need their leading dot, since
// ExtensionOf keeps it.
bool IsModuleExtension(const std::wstring& extension)
{
    for (const char* module : kModuleExtensions) {
        const std::wstring wide(module, module + std::char_traits<char>::length(module));
        if (CompareStringOrdinal(extension.c_str(), -1, wide.c_str(), -1, TRUE) == CSTR_EQUAL) {
            return true;
        }
    }
    return false;
}

// Fills `source` only when the result is Done. The exit code tells a missing registration from a
// file that the resolver cannot open.
PlayerFailure OpenSource(const std::wstring& path, ComPtr<IMFMediaSource>& source)
{
    const std::wstring extension = ExtensionOf(path);
    // Checked before resolving, so that a module whose handler is not registered ends with
    // FilterNotRegistered instead of the resolver's general error. Files with other extensions go
    // straight to the resolver.
    if (IsModuleExtension(extension) && !HandlerRegisteredFor(extension)) {
        return Failure(PlayerExit::FilterNotRegistered,
                       L"no Media Foundation byte-stream handler of ours is registered for " + extension);
    }
    ComPtr<IMFSourceResolver> resolver;
    HRESULT hr = MFCreateSourceResolver(resolver.Receive());
    if (FAILED(hr)) {
        return Failure(PlayerExit::Failed, L"cannot create the source resolver (" + HresultText(hr) + L")");
    }
    MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
    ComPtr<IUnknown> object;
    hr = resolver->CreateObjectFromURL(path.c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr, &type,
                                       object.Receive());
    if (FAILED(hr)) {
        return Failure(PlayerExit::NotPlayable,
                       path + L" is not a module Media Foundation can play (" + HresultText(hr) + L")");
    }
    // The resolver hands back a plain IUnknown, so the media source interface has to be asked for
    // separately.
    hr = object->QueryInterface(IID_IMFMediaSource, source.ReceiveVoid());
    if (FAILED(hr)) {
        return Failure(PlayerExit::NotPlayable, path + L" gives no media source (" + HresultText(hr) + L")");
    }
    return Done();
}

// What the player shows of a module: its title, length, format and message.
struct SourceDescription {
    std::wstring title;
    REFERENCE_TIME durationReference = 0; // 0: unknown
    // `format` may be zero or partly filled when this is false, so test this first.
    bool hasFormat = false;
    WAVEFORMATEX format = {};
    std::wstring songMessage;
};

// Empty when the property is missing or is not a wide string, so a caller cannot tell a missing
// title from an empty one.
std::wstring MetadataText(IMFMetadata* metadata, const wchar_t* name)
{
    PROPVARIANT value;
    PropVariantInit(&value);
    std::wstring text;
    if (SUCCEEDED(metadata->GetProperty(name, &value)) && value.vt == VT_LPWSTR && value.pwszVal != nullptr) {
        text = value.pwszVal;
    }
    // Frees the string inside `value`, so the text has to be copied out before this.
    PropVariantClear(&value);
    return text;
}

// Takes the format from the current media type of the first stream; further streams are not looked
// at. `format` stays untouched when the type cannot be reached.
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
    format.wFormatTag = WAVE_FORMAT_PCM;
    // An attribute that is absent reads as 0, which the check at the end turns into a failure for
    // the fields that later code divides by.
    format.nChannels = static_cast<WORD>(MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_NUM_CHANNELS, 0));
    format.nSamplesPerSec = MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_SAMPLES_PER_SECOND, 0);
    format.wBitsPerSample =
        static_cast<WORD>(MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_BITS_PER_SAMPLE, 0));
    format.nBlockAlign = static_cast<WORD>(MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_BLOCK_ALIGNMENT, 0));
    format.nAvgBytesPerSec = MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_AVG_BYTES_PER_SECOND, 0);
    format.cbSize = 0;
    // Bits per sample and bytes per second may still be 0 on success, so code that divides by
    // nAvgBytesPerSec must check it first.
    return format.nChannels != 0 && format.nSamplesPerSec != 0 && format.nBlockAlign != 0 ? S_OK : E_FAIL;
}

// Each part is read on its own: a source without metadata still gets its duration and format, and
// what cannot be read keeps its default. No error is reported to the caller.
SourceDescription Describe(IMFMediaSource* source)
{
    SourceDescription description;
    ComPtr<IMFPresentationDescriptor> descriptor;
    if (FAILED(source->CreatePresentationDescriptor(descriptor.Receive()))) {
        return description;
    }
    UINT64 duration = 0;
    // A source that states no duration leaves the 0 that stands for unknown.
    if (SUCCEEDED(descriptor->GetUINT64(MF_PD_DURATION, &duration))) {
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

std::wstring DurationText(REFERENCE_TIME durationReference)
{
    return durationReference <= 0 ? std::wstring(L"unknown") : TimeText(durationReference);
}

std::wstring FormatText(const SourceDescription& description)
{
    return description.hasFormat ? PcmFormatText(description.format) : std::wstring(L"unknown");
}

void PrintInfo(const SourceDescription& description)
{
    std::wstring text = L"Title:    " + description.title + L"\n";
    text += L"Duration: " + DurationText(description.durationReference) + L"\n";
    text += L"Format:   " + FormatText(description) + L"\n";
    text += description.songMessage.empty() ? std::wstring(L"Message:  none\n")
                                            : L"Message:\n" + IndentedLines(description.songMessage, L"  ");
    text += L"Settings:\n" + SettingsText(SettingsInForce());
    WriteText(stdout, text);
}

void PrintHeading(const SourceDescription& description, const std::wstring& destination)
{
    std::wstring text = description.title + L"\n  duration " + DurationText(description.durationReference);
    if (description.hasFormat) {
        text += L", " + PcmFormatText(description.format);
    }
    WriteText(stdout, text + L"\n  " + destination + L" through Media Foundation\n");
}

// Rewrites the current console line: the carriage return goes back to its start, and no newline is
// written. The caller has to end the line once the last progress is drawn.
void DrawProgress(const MediaFoundationRun& run, const SourceDescription& description,
                  REFERENCE_TIME positionReference, ULONGLONG startMilliseconds)
{
    // Milliseconds to 100 ns units: 1,500 ms becomes 15,000,000.
    const REFERENCE_TIME elapsedReference =
        static_cast<REFERENCE_TIME>(GetTickCount64() - startMilliseconds) * 10000;
    // A looped stream has no end to measure against, so its line is made without the duration and
    // the bar width.
    const std::wstring line = run.looped ? LoopedProgressLine(positionReference, elapsedReference)
                                         : ProgressLine(positionReference, description.durationReference,
                                                        elapsedReference, kBarWidthCharacters);
    WriteText(stdout, L"\r" + line);
}

// Reads the PCM through a source reader into the writer.
PlayerFailure ReadIntoWav(const MediaFoundationRun& run, const SourceDescription& description,
                          IMFSourceReader* reader, WavFileWriter& writer)
{
    const ULONGLONG startMilliseconds = GetTickCount64();
    for (;;) {
        // Looked at once per sample, so a stop takes effect after the read in progress. The
        // message stays empty because RunPlayer prints only outcomes that carry one.
        if (run.stopRequested != nullptr && run.stopRequested->load()) {
            return Failure(PlayerExit::Interrupted, std::wstring());
        }
        DWORD flags = 0;
        LONGLONG timestamp = 0;
        ComPtr<IMFSample> sample;
        HRESULT hr = reader->ReadSample(static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM), 0, nullptr,
                                        &flags, &timestamp, sample.Receive());
        if (FAILED(hr)) {
            return Failure(PlayerExit::Failed, L"reading the PCM failed (" + HresultText(hr) + L")");
        }
        // ReadSample can succeed without a sample, for instance at the end of the stream, so a
        // null one is skipped and not treated as an error.
        if (sample) {
            ComPtr<IMFMediaBuffer> buffer;
            // A sample may hold several buffers; joining them lets one Append take all of its
            // bytes.
            hr = sample->ConvertToContiguousBuffer(buffer.Receive());
            BYTE* data = nullptr;
            DWORD lengthBytes = 0;
            if (SUCCEEDED(hr)) {
                hr = buffer->Lock(&data, nullptr, &lengthBytes);
            }
            if (SUCCEEDED(hr)) {
                hr = writer.Append(data, lengthBytes);
                // Reached only after a successful Lock, and also when Append failed, because `hr`
                // is not examined until the buffer is unlocked.
                buffer->Unlock();
            }
            if (FAILED(hr)) {
                return Failure(PlayerExit::Failed, L"cannot write the WAV file (" + HresultText(hr) + L")");
            }
        }
        // The position comes from the bytes written, not from the sample's timestamp. At 176,400
        // bytes per second, 88,200 bytes give 5,000,000 units, or half a second.
        if (run.showProgress && description.format.nAvgBytesPerSec != 0) {
            DrawProgress(run, description,
                         static_cast<REFERENCE_TIME>(writer.DataBytes() * kReferencePerSecond /
                                                     description.format.nAvgBytesPerSec),
                         startMilliseconds);
        }
        // Tested after the sample is appended, so that data delivered together with the end flag
        // is still written.
        if ((flags & MF_SOURCE_READERF_ENDOFSTREAM) != 0) {
            return Done();
        }
    }
}

PlayerFailure WriteWav(const MediaFoundationRun& run, IMFMediaSource* source,
                       const SourceDescription& description)
{
    // Comes before the file is created, so a stream without a usable format leaves no WAV file
    // behind. It also guarantees that the divisors nBlockAlign and nSamplesPerSec below are not 0.
    if (!description.hasFormat) {
        return Failure(PlayerExit::NotPlayable, L"the stream's format is not PCM");
    }
    ComPtr<IMFSourceReader> reader;
    HRESULT hr = MFCreateSourceReaderFromMediaSource(source, nullptr, reader.Receive());
    if (FAILED(hr)) {
        return Failure(PlayerExit::Failed, L"cannot create the source reader (" + HresultText(hr) + L")");
    }
    WavFileWriter writer;
    hr = writer.Create(run.wavPath, description.format);
    if (FAILED(hr)) {
        return Failure(PlayerExit::Failed, L"cannot write " + run.wavPath + L" (" + HresultText(hr) + L")");
    }
    PrintHeading(description, L"writing " + run.wavPath);
    const PlayerFailure outcome = ReadIntoWav(run, description, reader.Get(), writer);
    // Ends the progress line, so that the next message does not continue on it.
    if (run.showProgress) {
        WriteText(stdout, L"\n");
    }
    // An interrupted run still leaves a whole WAV file of what was written.
    hr = writer.Finish();
    // A read or write error is reported ahead of an error from Finish, which may merely follow
    // from it. An interrupted run goes on, so it reports a failed Finish or else the frames it
    // wrote.
    if (outcome.exit == PlayerExit::Failed) {
        return outcome;
    }
    if (FAILED(hr)) {
        return Failure(PlayerExit::Failed, L"cannot finish " + run.wavPath + L" (" + HresultText(hr) + L")");
    }
    // A frame is one sample for each channel: 176,400 bytes with a block of 4 are 44,100 frames,
    // which at 44,100 frames per second make one second.
    const unsigned long long frames = writer.DataBytes() / description.format.nBlockAlign;
    WriteText(stdout, L"wrote " + std::to_wstring(frames) + L" frames (" +
                          TimeText(static_cast<REFERENCE_TIME>(frames * kReferencePerSecond /
                                                               description.format.nSamplesPerSec)) +
                          L") to " + run.wavPath + L"\n");
    // Still Interrupted after a stop, so the exit code shows that the file is cut short although
    // it was finished properly.
    return outcome;
}

} // namespace

// Locals are destroyed in reverse order: the source is shut down, then released, and only then is
// Media Foundation shut down. Moving `startup` below `source` would release the source after
// MFShutdown.
PlayerFailure RunThroughMediaFoundation(const MediaFoundationRun& run)
{
    const MediaFoundationStartup startup;
    if (FAILED(startup.Result())) {
        return Failure(PlayerExit::Failed,
                       L"cannot start Media Foundation (" + HresultText(startup.Result()) + L")");
    }
    ComPtr<IMFMediaSource> source;
    const PlayerFailure opened = OpenSource(run.loadPath, source);
    if (opened.exit != PlayerExit::Done) {
        return opened;
    }
    // Made only once OpenSource has succeeded, since its destructor needs a source; from here on
    // every return shuts the source down.
    const SourceShutdown shutdown(source.Get());
    const SourceDescription description = Describe(source.Get());
    // Comes before the WAV check, so `infoOnly` wins if both are set.
    if (run.infoOnly) {
        PrintInfo(description);
        return Done();
    }
    if (!run.wavPath.empty()) {
        return WriteWav(run, source.Get(), description);
    }
    PrintHeading(description, AudioDeviceDescription());
    const ULONGLONG startMilliseconds = GetTickCount64();
    // Captures locals by reference, which holds because PlayInSession returns before they go out
    // of scope.
    SessionProgress progress = [&](REFERENCE_TIME positionReference) {
        DrawProgress(run, description, positionReference, startMilliseconds);
    };
    const PlayerFailure outcome =
        PlayInSession(source.Get(), run.stopRequested, run.showProgress ? &progress : nullptr);
    if (run.showProgress) {
        WriteText(stdout, L"\n");
    }
    return outcome;
}
