// The media source driven directly, as a media session drives it: the events
// of each command in order, samples for requests on the stream, a Start with
// a position, the end, pause and stop, everything after Shutdown; its
// metadata, its property store and its one rate.
#include "mf_test_fixture.h"
#include "pcm_comparison.h"
#include "property_handler_dll.h"
#include "settings_write_back.h"
#include "system_code_page.h"

#include <mfapi.h>
#include <mferror.h>
#include <propkey.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using module_writer::ModuleFormat;

// VT_EMPTY as a start position names no time: the source goes on from where it paused, or from 0
// when it was stopped.
PROPVARIANT EmptyVariant()
{
    PROPVARIANT value;
    PropVariantInit(&value);
    return value;
}

// The time carried by a start or seek event. Without an event, or with a value that is not VT_I8,
// it is -1, which matches none of the times the tests expect.
LONGLONG EventTime(const NextEvent& next)
{
    PROPVARIANT value;
    PropVariantInit(&value);
    LONGLONG time = -1;
    if (next.event && SUCCEEDED(next.event->GetValue(&value)) && value.vt == VT_I8) {
        time = value.hVal.QuadPart;
    }
    PropVariantClear(&value);
    return time;
}

// The object an event carries: the stream in an announcement, the sample in MEMediaSample. Null
// when there is none. The ComPtr is filled before PropVariantClear, which releases the variant's
// own reference.
ComPtr<IUnknown> EventObject(const NextEvent& next)
{
    ComPtr<IUnknown> object;
    PROPVARIANT value;
    PropVariantInit(&value);
    if (next.event && SUCCEEDED(next.event->GetValue(&value)) && value.vt == VT_UNKNOWN) {
        object = ComPtr<IUnknown>(value.punkVal);
    }
    PropVariantClear(&value);
    return object;
}

// Open makes the source and its descriptor, StartAndExpect starts it and fetches the stream from
// the announcing event, and RequestToTheEnd pulls samples from that stream. The calls have to come
// in this order, since each uses members the one before has set.
class Source : public MediaFoundationTest {
protected:
    void Open(const module_writer::ModuleDescription& description)
    {
        path_ = Write(description, "module");
        ASSERT_EQ(CreateSourceFromPath(path_, source_), S_OK);
        // Each start passes this descriptor back, and a test may change its stream selection
        // first.
        ASSERT_EQ(source_->CreatePresentationDescriptor(descriptor_.Receive()), S_OK);
    }

    // Shut down, the source lets go of everything, events never read included.
    void TearDown() override
    {
        // The result is ignored, as a test may already have shut the source down. The pointer is
        // null when opening failed or the test let go of the source itself.
        if (source_) {
            source_->Shutdown();
        }
        // The fixture's own references have to go before the check, or they would count as leaks.
        stream_.Reset();
        descriptor_.Reset();
        source_.Reset();
        EXPECT_TRUE(EverythingReleased());
    }

    // The source's metadata, through its metadata provider service.
    void ReadMetadata(ComPtr<IMFMetadata>& metadata)
    {
        // The metadata provider is not asked for by QueryInterface on the source but through its
        // service interface.
        ComPtr<IMFGetService> services;
        ASSERT_EQ(source_.As(&services), S_OK);
        ComPtr<IMFMetadataProvider> provider;
        ASSERT_EQ(services->GetService(MF_METADATA_PROVIDER_SERVICE, IID_IMFMetadataProvider,
                                       provider.ReceiveVoid()),
                  S_OK);
        // An ASSERT leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE before
        // using `metadata`.
        ASSERT_EQ(provider->GetMFMetadata(descriptor_.Get(), 0, 0, metadata.Receive()), S_OK);
    }

    // Starts and checks the source's and the stream's events, in order.
    void StartAndExpect(const PROPVARIANT& position, MediaEventType streamAnnounce,
                        MediaEventType sourceEvent, MediaEventType streamEvent, LONGLONG expectedTime)
    {
        // A null time format means the position is in 100 ns units.
        ASSERT_EQ(source_->Start(descriptor_.Get(), nullptr, &position), S_OK);
        // Source and stream have separate event queues. Order is checked within the source's
        // queue, the announcement before the start; nothing is claimed about order between the
        // two.
        NextEvent announce = WaitForNextEvent(source_.Get());
        ASSERT_EQ(announce.type, streamAnnounce);
        ComPtr<IUnknown> object = EventObject(announce);
        ASSERT_TRUE(object);
        // The stream is reached through the announcement alone, so stream_ stays null until the
        // first start that selects it.
        ASSERT_EQ(object->QueryInterface(IID_IMFMediaStream, stream_.ReceiveVoid()), S_OK);
        const NextEvent started = WaitForNextEvent(source_.Get());
        EXPECT_EQ(started.type, sourceEvent);
        // Both events carry the position playback really starts from, which for an empty position
        // is the only way to learn it.
        EXPECT_EQ(EventTime(started), expectedTime);
        const NextEvent streamStarted = WaitForNextEvent(stream_.Get());
        EXPECT_EQ(streamStarted.type, streamEvent);
        EXPECT_EQ(EventTime(streamStarted), expectedTime);
    }

    // Requests samples until the end, collecting their PCM; checks the
    // first one's time and mark and that the times join up.
    std::vector<std::uint8_t> RequestToTheEnd(LONGLONG expectedStart)
    {
        // Returns a value, so gtest's ASSERT macros cannot be used here; failures are recorded and
        // what was collected so far is returned.
        std::vector<std::uint8_t> pcm;
        LONGLONG expectedTime = expectedStart;
        // The bound ends the test with a failure if the source never reports an end.
        for (int index = 0; index < 100000; ++index) {
            // One request at a time: each must be answered by one sample or by the end of the
            // stream.
            EXPECT_EQ(stream_->RequestSample(nullptr), S_OK);
            NextEvent next = WaitForNextEvent(stream_.Get());
            // The end is an answer to a request, not sent along with the last sample. The stream
            // reports it first, the source then reports the end of the presentation, and further
            // requests are refused at once.
            if (next.type == MEEndOfStream) {
                EXPECT_EQ(WaitForNextEvent(source_.Get()).type, MEEndOfPresentation);
                EXPECT_EQ(stream_->RequestSample(nullptr), MF_E_END_OF_STREAM);
                return pcm;
            }
            EXPECT_EQ(next.type, MEMediaSample);
            ComPtr<IUnknown> object = EventObject(next);
            ComPtr<IMFSample> sample;
            if (!object || FAILED(object->QueryInterface(IID_IMFSample, sample.ReceiveVoid()))) {
                ADD_FAILURE() << "no sample in event " << next.type;
                return pcm;
            }
            // Also moves expectedTime on to where the next sample should begin.
            AppendSample(sample.Get(), pcm, index == 0, expectedTime);
        }
        ADD_FAILURE() << "no end";
        return pcm;
    }

    // Checks one sample and adds its bytes to `pcm`. It returns void so that ASSERT can be used,
    // and keeps no state but the caller's expectedTime.
    static void AppendSample(IMFSample* sample, std::vector<std::uint8_t>& pcm, bool first,
                             LONGLONG& expectedTime)
    {
        LONGLONG time = 0;
        LONGLONG duration = 0;
        EXPECT_EQ(sample->GetSampleTime(&time), S_OK);
        EXPECT_EQ(sample->GetSampleDuration(&duration), S_OK);
        // Sample times are truncated from frame counts, so they join up to within 100 ns.
        EXPECT_LE(std::llabs(time - expectedTime), 1) << "sample at " << time;
        // Taken from the sample's own time rather than the expected one, so that allowed
        // differences of one unit do not add up over the stream.
        expectedTime = time + duration;
        // A missing attribute reads as FALSE, so a sample that is not marked need not carry it.
        EXPECT_EQ(MFGetAttributeUINT32(sample, MFSampleExtension_Discontinuity, FALSE) != 0, first);
        ComPtr<IMFMediaBuffer> buffer;
        ASSERT_EQ(sample->ConvertToContiguousBuffer(buffer.Receive()), S_OK);
        BYTE* data = nullptr;
        DWORD lengthBytes = 0;
        ASSERT_EQ(buffer->Lock(&data, nullptr, &lengthBytes), S_OK);
        // Copied while locked, as the pointer is not valid after Unlock.
        pcm.insert(pcm.end(), data, data + lengthBytes);
        buffer->Unlock();
    }

    // Kept so that DUMB can render the very file the source reads.
    std::string path_;
    ComPtr<IMFMediaSource> source_;
    ComPtr<IMFPresentationDescriptor> descriptor_;
    ComPtr<IMFMediaStream> stream_;
};

TEST_F(Source, StartsPausesResumesAndStopsWithTheirEventsInOrder)
{
    Open(module_writer::SimpleModule(ModuleFormat::It, 8, 3, 250));
    PROPVARIANT empty = EmptyVariant();
    // The first start announces the stream as new. Later starts announce the same stream as
    // updated.
    StartAndExpect(empty, MENewStream, MESourceStarted, MEStreamStarted, 0);

    // Any object serves as a token; compared by its IUnknown.
    ComPtr<IUnknown> tokenObject;
    // COM gives one fixed pointer for an object's IUnknown, so the token on the sample can be
    // compared by address.
    ASSERT_EQ(source_->QueryInterface(IID_IUnknown, tokenObject.ReceiveVoid()), S_OK);
    IUnknown* token = tokenObject.Get();
    ASSERT_EQ(stream_->RequestSample(token), S_OK);
    NextEvent first = WaitForNextEvent(stream_.Get());
    ASSERT_EQ(first.type, MEMediaSample);
    ComPtr<IMFSample> sample;
    ASSERT_EQ(EventObject(first)->QueryInterface(IID_IMFSample, sample.ReceiveVoid()), S_OK);
    ComPtr<IUnknown> sampleToken;
    EXPECT_EQ(sample->GetUnknown(MFSampleExtension_Token, IID_IUnknown, sampleToken.ReceiveVoid()), S_OK);
    // The token comes back on the sample, which is how a host matches samples to its requests.
    EXPECT_EQ(sampleToken.Get(), token);
    EXPECT_EQ(MFGetAttributeUINT32(sample.Get(), MFSampleExtension_Discontinuity, FALSE), 1u);
    LONGLONG duration = 0;
    // Just one sample has been delivered from 0, so its duration is also the position at which
    // playback must resume.
    sample->GetSampleDuration(&duration);

    ASSERT_EQ(source_->Pause(), S_OK);
    EXPECT_EQ(WaitForNextEvent(source_.Get()).type, MESourcePaused);
    EXPECT_EQ(WaitForNextEvent(stream_.Get()).type, MEStreamPaused);
    // A request while paused waits for the next start.
    ASSERT_EQ(stream_->RequestSample(nullptr), S_OK);
    // E_FAIL is what the wait gives when no event arrives in time. Here it means that the request
    // was accepted but not served while paused.
    EXPECT_EQ(WaitForNextEvent(stream_.Get(), 200).status, E_FAIL);

    // An empty position after a pause resumes: the events give the end of the first sample, not 0.
    StartAndExpect(empty, MEUpdatedStream, MESourceStarted, MEStreamStarted, duration);
    // No new request is made here: this sample answers the one left waiting during the pause.
    NextEvent resumed = WaitForNextEvent(stream_.Get());
    ASSERT_EQ(resumed.type, MEMediaSample);
    ASSERT_EQ(EventObject(resumed)->QueryInterface(IID_IMFSample, sample.ReceiveVoid()), S_OK);
    LONGLONG time = -1;
    sample->GetSampleTime(&time);
    EXPECT_EQ(time, duration);
    // Resuming joins up with what came before, so there is no discontinuity mark, unlike after a
    // stop or a seek.
    EXPECT_EQ(MFGetAttributeUINT32(sample.Get(), MFSampleExtension_Discontinuity, FALSE), 0u);

    ASSERT_EQ(source_->Stop(), S_OK);
    // Stop is reported on both queues, and afterwards requests and Pause are refused, each with
    // its own error.
    EXPECT_EQ(WaitForNextEvent(stream_.Get()).type, MEStreamStopped);
    EXPECT_EQ(WaitForNextEvent(source_.Get()).type, MESourceStopped);
    EXPECT_EQ(stream_->RequestSample(nullptr), MF_E_MEDIA_SOURCE_WRONGSTATE);
    EXPECT_EQ(source_->Pause(), MF_E_INVALID_STATE_TRANSITION);

    // From stopped, a start without a position begins again at 0.
    StartAndExpect(empty, MEUpdatedStream, MESourceStarted, MEStreamStarted, 0);
    // The sample taken before the stop must not be missing: the whole render is expected again,
    // with its first sample marked discontinuous.
    EXPECT_TRUE(fixtures::SamePcm(RequestToTheEnd(0), RenderWithDumb(path_, PcmFormat{})));
}

TEST_F(Source, StartAtAPositionAndSeekWhileStartedPlayWhatDumbPlaysFromThere)
{
    Open(module_writer::SimpleModule(ModuleFormat::Xm, 16, 3, 250));
    // 16 rows of 0.03 s make 0.48 s, about 4800000 units, so the three positions are near 1600000,
    // 2400000 and 9600000.
    const LONGLONG lengthReference =
        static_cast<LONGLONG>(module_writer::SimpleModuleSeconds(16, 3, 250) * 1e7);
    const LONGLONG firstPosition = lengthReference / 3;
    // A position given to a source that has not started yet is a start, not a seek, and so are its
    // events.
    StartAndExpect(TimeVariant(firstPosition), MENewStream, MESourceStarted, MEStreamStarted, firstPosition);
    EXPECT_TRUE(
        fixtures::SamePcm(RequestToTheEnd(firstPosition), RenderWithDumb(path_, PcmFormat{}, firstPosition)));

    // After the end, a seek starts the stream again.
    const LONGLONG secondPosition = lengthReference / 2;
    // Reaching the end does not stop the source: it still counts as started, so a new position
    // gives the seek events.
    StartAndExpect(TimeVariant(secondPosition), MEUpdatedStream, MESourceSeeked, MEStreamSeeked,
                   secondPosition);
    EXPECT_TRUE(fixtures::SamePcm(RequestToTheEnd(secondPosition),
                                  RenderWithDumb(path_, PcmFormat{}, secondPosition)));

    const LONGLONG pastTheEnd = lengthReference * 2;
    // The events repeat the position asked for, even though it lies past the end; it is not held
    // to the duration.
    StartAndExpect(TimeVariant(pastTheEnd), MEUpdatedStream, MESourceSeeked, MEStreamSeeked, pastTheEnd);
    // Looped playback is off: past the end the module has ended.
    EXPECT_TRUE(RequestToTheEnd(pastTheEnd).empty());
}

TEST_F(Source, ASeekFromPausedPlaysWhatDumbPlaysFromThere)
{
    Open(module_writer::SimpleModule(ModuleFormat::It, 16, 3, 250));
    StartAndExpect(EmptyVariant(), MENewStream, MESourceStarted, MEStreamStarted, 0);
    // Moves playback off 0 first, so that the seek has a position to replace.
    ASSERT_EQ(stream_->RequestSample(nullptr), S_OK);
    ASSERT_EQ(WaitForNextEvent(stream_.Get()).type, MEMediaSample);
    ASSERT_EQ(source_->Pause(), S_OK);
    EXPECT_EQ(WaitForNextEvent(source_.Get()).type, MESourcePaused);
    EXPECT_EQ(WaitForNextEvent(stream_.Get()).type, MEStreamPaused);

    const LONGLONG position = static_cast<LONGLONG>(module_writer::SimpleModuleSeconds(16, 3, 250) * 1e7) / 2;
    // From paused, a start with a position is a seek, where an empty one would resume with the
    // started events.
    StartAndExpect(TimeVariant(position), MEUpdatedStream, MESourceSeeked, MEStreamSeeked, position);
    EXPECT_TRUE(fixtures::SamePcm(RequestToTheEnd(position), RenderWithDumb(path_, PcmFormat{}, position)));
}

// A session that deselects the one stream starts the source without it: no
// stream is announced and nothing is sent on it.
TEST_F(Source, ADeselectedStreamIsNeitherAnnouncedNorStarted)
{
    Open(module_writer::SimpleModule(ModuleFormat::Xm, 8, 3, 250));
    // Changes the fixture's descriptor, which is the one handed to Start; stream 0 is the module's
    // only stream.
    ASSERT_EQ(descriptor_->DeselectStream(0), S_OK);
    const PROPVARIANT empty = EmptyVariant();
    // Called directly, because StartAndExpect insists on a stream announcement.
    ASSERT_EQ(source_->Start(descriptor_.Get(), nullptr, &empty), S_OK);
    const NextEvent started = WaitForNextEvent(source_.Get());
    EXPECT_EQ(started.type, MESourceStarted);
    EXPECT_EQ(EventTime(started), 0);
    // Without a selected stream, MESourceStarted is the first event and nothing follows it in the
    // time waited.
    EXPECT_EQ(WaitForNextEvent(source_.Get(), 200).status, E_FAIL) << "an event after the start";

    ASSERT_EQ(source_->Stop(), S_OK);
    // Just the source reports the stop; stream_ was never set.
    EXPECT_EQ(WaitForNextEvent(source_.Get()).type, MESourceStopped);
}

// Media Foundation makes no descriptor without a stream; one of two is the
// other way to be wrong.
TEST_F(Source, RefusesADescriptorOfTwoStreams)
{
    Open(module_writer::SimpleModule(ModuleFormat::Mod, 8, 3, 250));
    BOOL selected = FALSE;
    ComPtr<IMFStreamDescriptor> ours;
    ASSERT_EQ(descriptor_->GetStreamDescriptorByIndex(0, &selected, ours.Receive()), S_OK);
    // The source's own stream descriptor twice, so the number of streams is the one thing wrong.
    IMFStreamDescriptor* twice[] = {ours.Get(), ours.Get()};
    ComPtr<IMFPresentationDescriptor> two;
    ASSERT_EQ(MFCreatePresentationDescriptor(2, twice, two.Receive()), S_OK);
    const PROPVARIANT empty = EmptyVariant();
    EXPECT_EQ(source_->Start(two.Get(), nullptr, &empty), E_INVALIDARG);
    EXPECT_EQ(WaitForNextEvent(source_.Get(), 100).status, E_FAIL) << "a refused start sent an event";
}

// Bad arguments are refused by the call itself with a fitting error, and nothing reaches the event
// queue.
TEST_F(Source, RefusesWhatItCannotStart)
{
    Open(module_writer::SimpleModule(ModuleFormat::S3m, 8, 3, 250));
    PROPVARIANT empty = EmptyVariant();
    const GUID otherFormat = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(source_->Start(descriptor_.Get(), &otherFormat, &empty), MF_E_UNSUPPORTED_TIME_FORMAT);
    PROPVARIANT text = EmptyVariant();
    // An integer of the wrong width. The accepted starts in these tests use VT_I8 or VT_EMPTY.
    text.vt = VT_I4;
    EXPECT_EQ(source_->Start(descriptor_.Get(), nullptr, &text), MF_E_UNSUPPORTED_TIME_FORMAT);
    // The right type with a time before the start, so the error is about range and not format.
    PROPVARIANT negative = TimeVariant(-1);
    EXPECT_EQ(source_->Start(descriptor_.Get(), nullptr, &negative), MF_E_OUT_OF_RANGE);
    EXPECT_EQ(source_->Start(nullptr, nullptr, &empty), E_INVALIDARG);
    EXPECT_EQ(source_->Start(descriptor_.Get(), nullptr, nullptr), E_INVALIDARG);
    // None of the starts above took hold, so the source is still stopped and cannot pause.
    EXPECT_EQ(source_->Pause(), MF_E_INVALID_STATE_TRANSITION);
    // Covers all the refused calls above at once: any event they had queued would turn up here.
    EXPECT_EQ(WaitForNextEvent(source_.Get(), 100).status, E_FAIL);
}

TEST_F(Source, EveryCallAfterShutdownGivesShutdown)
{
    Open(module_writer::SimpleModule(ModuleFormat::Mod, 8, 3, 250));
    PROPVARIANT empty = EmptyVariant();
    // Needed for stream_, whose calls are checked after the shutdown as well.
    StartAndExpect(empty, MENewStream, MESourceStarted, MEStreamStarted, 0);
    ASSERT_EQ(source_->Shutdown(), S_OK);

    DWORD characteristics = 0;
    ComPtr<IMFPresentationDescriptor> descriptor;
    ComPtr<IMFMediaEvent> event;
    ComPtr<IMFMediaSource> streamSource;
    ComPtr<IMFStreamDescriptor> streamDescriptor;
    ComPtr<IMFGetService> services;
    // QueryInterface still works after a shutdown, since the object lives on; it is the service
    // call further down that must fail.
    ASSERT_EQ(source_.As(&services), S_OK);
    ComPtr<IMFMetadataProvider> provider;
    EXPECT_EQ(source_->Shutdown(), MF_E_SHUTDOWN);
    EXPECT_EQ(source_->GetCharacteristics(&characteristics), MF_E_SHUTDOWN);
    EXPECT_EQ(source_->CreatePresentationDescriptor(descriptor.Receive()), MF_E_SHUTDOWN);
    EXPECT_EQ(source_->Start(descriptor_.Get(), nullptr, &empty), MF_E_SHUTDOWN);
    EXPECT_EQ(source_->Pause(), MF_E_SHUTDOWN);
    EXPECT_EQ(source_->Stop(), MF_E_SHUTDOWN);
    // With the flag for not waiting, the call cannot block the test if the source fails to report
    // its shutdown.
    EXPECT_EQ(source_->GetEvent(MF_EVENT_FLAG_NO_WAIT, event.Receive()), MF_E_SHUTDOWN);
    EXPECT_EQ(
        services->GetService(MF_METADATA_PROVIDER_SERVICE, IID_IMFMetadataProvider, provider.ReceiveVoid()),
        MF_E_SHUTDOWN);
    // The stream is shut down with its source, though Shutdown was called on the source alone.
    EXPECT_EQ(stream_->RequestSample(nullptr), MF_E_SHUTDOWN);
    EXPECT_EQ(stream_->GetMediaSource(streamSource.Receive()), MF_E_SHUTDOWN);
    EXPECT_EQ(stream_->GetStreamDescriptor(streamDescriptor.Receive()), MF_E_SHUTDOWN);
    EXPECT_EQ(stream_->GetEvent(MF_EVENT_FLAG_NO_WAIT, event.Receive()), MF_E_SHUTDOWN);
}

TEST_F(Source, WritesItsBoundedSettingsBackOnceItHasGone)
{
    // These helpers belong in a fixed order around the source's life: the old values are stored
    // before it loads its settings, and one is changed behind it while it lives.
    settings_write_back::StoreTheValuesBefore();
    Open(module_writer::SimpleModule(ModuleFormat::It, 8, 3, 250));
    // Nothing of the source's is written while it lives, shut down or not...
    settings_write_back::ChangeTheVolumeBehindItsBack();
    ASSERT_EQ(source_->Shutdown(), S_OK);
    EXPECT_TRUE(settings_write_back::NothingWrittenYet());
    // The source was never started, so these two are the test's only references to it. TearDown
    // then finds source_ null and skips the shutdown.
    descriptor_.Reset();
    source_.Reset();
    // The write happens when the source is destroyed, so the result may not be looked at before
    // this holds.
    ASSERT_TRUE(EverythingReleased());
    // ...and its own settings, bounded, once it has gone with every reference.
    EXPECT_TRUE(settings_write_back::WrittenBack());
}

// One module and the description its source must give; the title is the same for all cases.
struct MetadataCase {
    const char* name;
    ModuleFormat format;
    const char* songMessage;            // IT only
    const wchar_t* expectedDescription; // null: none
};

class SourceMetadata : public Source, public ::testing::WithParamInterface<MetadataCase> {};

// Goes from single properties to the list of names, so that a property given but not listed, or
// listed but not given, is noticed.
TEST_P(SourceMetadata, GivesTheTitleAndTheSongMessage)
{
    module_writer::ModuleDescription description = module_writer::SimpleModule(GetParam().format, 8, 3, 250);
    description.title = "Metadata tune";
    description.songMessage = GetParam().songMessage;
    Open(description);
    ComPtr<IMFMetadata> metadata;
    ASSERT_NO_FATAL_FAILURE(ReadMetadata(metadata));

    PROPVARIANT value;
    ASSERT_EQ(metadata->GetProperty(L"Title", &value), S_OK);
    ASSERT_EQ(value.vt, VT_LPWSTR);
    EXPECT_STREQ(value.pwszVal, L"Metadata tune");
    // The caller owns the returned string; it is freed before the same variant is used again.
    PropVariantClear(&value);

    PROPVARIANT names;
    ASSERT_EQ(metadata->GetAllPropertyNames(&names), S_OK);
    ASSERT_EQ(names.vt, VT_VECTOR | VT_LPWSTR);
    // Title alone, or Title and Description: a module without a message must not list an empty
    // description.
    const ULONG expectedNames = GetParam().expectedDescription != nullptr ? 2 : 1;
    EXPECT_EQ(names.calpwstr.cElems, expectedNames);
    PropVariantClear(&names);

    const HRESULT found = metadata->GetProperty(L"Description", &value);
    if (GetParam().expectedDescription == nullptr) {
        // An empty message counts as no property, not as an empty string.
        EXPECT_EQ(found, MF_E_PROPERTY_NOT_FOUND);
    } else {
        ASSERT_EQ(found, S_OK);
        ASSERT_EQ(value.vt, VT_LPWSTR);
        EXPECT_STREQ(value.pwszVal, GetParam().expectedDescription);
        PropVariantClear(&value);
    }
    EXPECT_EQ(metadata->GetProperty(L"Author", &value), MF_E_PROPERTY_NOT_FOUND);
}

// The carriage return in the message must come through as it is, not turned into another line
// break.
INSTANTIATE_TEST_SUITE_P(Formats, SourceMetadata,
                         ::testing::Values(MetadataCase{"it_with_message", ModuleFormat::It,
                                                        "Line one\rLine two", L"Line one\rLine two"},
                                           MetadataCase{"it_without_message", ModuleFormat::It, "", nullptr},
                                           MetadataCase{"xm", ModuleFormat::Xm, "", nullptr}),
                         [](const ::testing::TestParamInfo<MetadataCase>& info) { return info.param.name; });

// Bytes above ASCII are the ANSI code page's characters; the song message
// keeps every kind of line break as DUMB has it.
TEST_F(Source, GivesTextsAboveAsciiAsTheAnsiCodePageReadsThem)
{
    module_writer::ModuleDescription description = module_writer::SimpleModule(ModuleFormat::It, 8, 3, 250);
    // A hex escape runs on as long as hex digits follow. The blanks here and the v in the message
    // below end it, so other letters cannot be put in their place without care.
    description.title = "Caf\xE9 \xC0 la carte";
    description.songMessage = "na\xEFve\nline\r\nend";
    Open(description);
    ComPtr<IMFMetadata> metadata;
    ASSERT_NO_FATAL_FAILURE(ReadMetadata(metadata));
    // The expected text is converted with the system's own code page, so the test does not depend
    // on which one is set.
    for (const auto& [name, expected] :
         {std::pair{L"Title", fixtures::WideFromAnsi(description.title)},
          std::pair{L"Description", fixtures::WideFromAnsi(description.songMessage)}}) {
        PROPVARIANT value;
        ASSERT_EQ(metadata->GetProperty(name, &value), S_OK) << name;
        ASSERT_EQ(value.vt, VT_LPWSTR) << name;
        EXPECT_EQ(std::wstring(value.pwszVal), expected) << name;
        PropVariantClear(&value);
    }
}

// Texts for the module and whether its length is measured. The cases expect no text directly: the
// property handler's store is the measure.
struct PropertyStoreCase {
    const char* name;
    ModuleFormat format;
    const char* title;
    const char* songMessage;
    bool measured; // InitialRunthrough on
};

// The handler DLL is a static member, shared by all cases rather than held by each one.
class SourcePropertyStore : public Source, public ::testing::WithParamInterface<PropertyStoreCase> {
protected:
    static PropertyHandlerDll propertyHandler_;
};

PropertyHandlerDll SourcePropertyStore::propertyHandler_;

// The same store as tralmo_props.dll gives for the same file, with the length
// the source's load measured.
TEST_P(SourcePropertyStore, IsThePropertyHandlersForTheSameFile)
{
    if (!GetParam().measured) {
        // Before Open, because the source measures the length while it loads.
        SettingsKeySandbox::WriteDword("InitialRunthrough", 0);
    }
    module_writer::ModuleDescription description = module_writer::SimpleModule(GetParam().format, 40, 3, 250);
    description.title = GetParam().title;
    description.songMessage = GetParam().songMessage;
    Open(description);
    ComPtr<IMFGetService> services;
    ASSERT_EQ(source_.As(&services), S_OK);
    ComPtr<IPropertyStore> store;
    ASSERT_EQ(services->GetService(MF_PROPERTY_HANDLER_SERVICE, IID_IPropertyStore, store.ReceiveVoid()),
              S_OK);
    // Read into plain entries, so that both stores can be compared field by field.
    const std::vector<StoreEntry> fromSource = ReadStore(store.Get());

    ComPtr<IInitializeWithStream> handler;
    // The handler loads the same file independently of the source, through a stream of its own.
    ASSERT_EQ(propertyHandler_.CreateHandler(IID_IInitializeWithStream, handler.ReceiveVoid()), S_OK);
    ASSERT_EQ(handler->Initialize(FileStream(path_).Get(), STGM_READ), S_OK);
    ComPtr<IPropertyStore> handlerStore;
    ASSERT_EQ(handler.As(&handlerStore), S_OK);
    std::vector<StoreEntry> expected = ReadStore(handlerStore.Get());
    if (!GetParam().measured) {
        // This setting makes the source leave the duration out, so the entry is taken from the
        // expected list. Property keys are compared by both GUID and number.
        expected.erase(std::remove_if(expected.begin(), expected.end(),
                                      [](const StoreEntry& entry) {
                                          return IsEqualGUID(entry.key.fmtid, PKEY_Media_Duration.fmtid) &&
                                                 entry.key.pid == PKEY_Media_Duration.pid;
                                      }),
                       expected.end());
    }
    // Must stop the test on a difference, since the loop indexes both lists. Entries are compared
    // by place, so their order has to agree too.
    ASSERT_EQ(fromSource.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(IsEqualGUID(fromSource[i].key.fmtid, expected[i].key.fmtid) &&
                    fromSource[i].key.pid == expected[i].key.pid)
            << i;
        EXPECT_EQ(fromSource[i].value.type, expected[i].value.type) << i;
        EXPECT_EQ(fromSource[i].value.text, expected[i].value.text) << i;
        EXPECT_EQ(fromSource[i].value.number, expected[i].value.number) << i;
    }
    // The presentation's duration, which the source leaves out when it measured none.
    UINT64 durationReference = 0;
    // The store and the presentation descriptor must give the same duration, or both none. A
    // missing property reads as VT_EMPTY.
    const StoreValue duration = ValueOf(store.Get(), PKEY_Media_Duration);
    if (GetParam().measured) {
        ASSERT_EQ(descriptor_->GetUINT64(MF_PD_DURATION, &durationReference), S_OK);
        EXPECT_EQ(duration.type, VT_UI8);
        EXPECT_EQ(duration.number, durationReference);
    } else {
        EXPECT_EQ(descriptor_->GetUINT64(MF_PD_DURATION, &durationReference), MF_E_ATTRIBUTENOTFOUND);
        EXPECT_EQ(duration.type, VT_EMPTY);
    }

    PROPVARIANT text = EmptyVariant();
    // The store is for reading only: both setting a value and committing are denied.
    EXPECT_EQ(store->SetValue(PKEY_Title, text), STG_E_ACCESSDENIED);
    EXPECT_EQ(store->Commit(), STG_E_ACCESSDENIED);
    // `services` was fetched earlier and stays usable as a pointer, but no longer gives out a
    // store.
    ASSERT_EQ(source_->Shutdown(), S_OK);
    ComPtr<IPropertyStore> afterShutdown;
    EXPECT_EQ(
        services->GetService(MF_PROPERTY_HANDLER_SERVICE, IID_IPropertyStore, afterShutdown.ReceiveVoid()),
        MF_E_SHUTDOWN);
}

// Titles with a line break or trailing blanks are included because both sides must treat them
// alike; the last case is the one without a measured length.
INSTANTIATE_TEST_SUITE_P(
    Modules, SourcePropertyStore,
    ::testing::Values(
        PropertyStoreCase{"it_with_message", ModuleFormat::It, "Stored tune", "Line one\rLine two", true},
        PropertyStoreCase{"it_title_with_line_break", ModuleFormat::It, "Stored\rtune", "", true},
        PropertyStoreCase{"xm", ModuleFormat::Xm, "Stored tune", "", true},
        PropertyStoreCase{"it_title_padded_with_blanks", ModuleFormat::It, "Padded    ", "", true},
        PropertyStoreCase{"s3m_unmeasured", ModuleFormat::S3m, "Stored tune", "", false}),
    [](const ::testing::TestParamInfo<PropertyStoreCase>& info) { return info.param.name; });

// Goes through rate support, which only answers questions, and then rate control, which changes
// state and sends an event. Both must agree that 1.0 forward, without thinning, is the one rate.
TEST_F(Source, AnswersRateOneOnly)
{
    Open(module_writer::SimpleModule(ModuleFormat::It, 8, 3, 250));
    ComPtr<IMFGetService> services;
    ASSERT_EQ(source_.As(&services), S_OK);
    ComPtr<IMFRateSupport> support;
    ASSERT_EQ(services->GetService(MF_RATE_CONTROL_SERVICE, IID_IMFRateSupport, support.ReceiveVoid()), S_OK);
    float rate = 0;
    EXPECT_EQ(support->GetFastestRate(MFRATE_FORWARD, FALSE, &rate), S_OK);
    // Fastest and slowest are both 1.0, which leaves no range to choose from.
    EXPECT_EQ(rate, 1.0f);
    EXPECT_EQ(support->GetSlowestRate(MFRATE_FORWARD, FALSE, &rate), S_OK);
    EXPECT_EQ(rate, 1.0f);
    EXPECT_EQ(support->GetFastestRate(MFRATE_REVERSE, FALSE, &rate), MF_E_REVERSE_UNSUPPORTED);
    EXPECT_EQ(support->GetFastestRate(MFRATE_FORWARD, TRUE, &rate), MF_E_THINNING_UNSUPPORTED);
    float nearest = 0;
    EXPECT_EQ(support->IsRateSupported(FALSE, 1.0f, &nearest), S_OK);
    EXPECT_EQ(support->IsRateSupported(FALSE, 2.0f, &nearest), MF_E_UNSUPPORTED_RATE);
    // A refused rate still comes with the nearest one that works.
    EXPECT_EQ(nearest, 1.0f);
    // 0 would be scrubbing, which is refused like any other rate.
    EXPECT_EQ(support->IsRateSupported(FALSE, 0.0f, &nearest), MF_E_UNSUPPORTED_RATE);

    ComPtr<IMFRateControl> control;
    ASSERT_EQ(services->GetService(MF_RATE_CONTROL_SERVICE, IID_IMFRateControl, control.ReceiveVoid()), S_OK);
    EXPECT_EQ(control->SetRate(FALSE, 2.0f), MF_E_UNSUPPORTED_RATE);
    EXPECT_EQ(control->SetRate(TRUE, 1.0f), MF_E_THINNING_UNSUPPORTED);
    EXPECT_EQ(control->SetRate(FALSE, 1.0f), S_OK);
    // The first event on the queue belongs to the accepted call, so the two refused ones before it
    // sent none.
    EXPECT_EQ(WaitForNextEvent(source_.Get()).type, MESourceRateChanged);
    // Starts as TRUE, so that the check below proves GetRate wrote it.
    BOOL thin = TRUE;
    EXPECT_EQ(control->GetRate(&thin, &rate), S_OK);
    EXPECT_EQ(thin, FALSE);
    EXPECT_EQ(rate, 1.0f);

    // {6B0F3E4C-1D2A-4F5B-8C7D-9E0A1B2C3D4E}: a service no source offers.
    const GUID noSuchService = {0x6b0f3e4c, 0x1d2a, 0x4f5b, {0x8c, 0x7d, 0x9e, 0x0a, 0x1b, 0x2c, 0x3d, 0x4e}};
    ComPtr<IUnknown> other;
    // An unknown service has its own error, distinct from the one for a source that is shut down.
    EXPECT_EQ(services->GetService(noSuchService, IID_IUnknown, other.ReceiveVoid()),
              MF_E_UNSUPPORTED_SERVICE);
}

} // namespace
