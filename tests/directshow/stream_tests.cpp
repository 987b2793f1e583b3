// Streaming: the media type the pin offers, the buffers it asks for, and what
// arrives downstream when a module plays to its end.
#include "filter_fixture.h"
#include "pcm_comparison.h"
#include "recording_sink.h"

#include <uuids.h>
#include <vfwmsgs.h>

#include <cstdint>

namespace {

using module_writer::ModuleFormat;

// One row of settings with the output expected from it. The first four numbers go to the settings
// through Apply, the last four are what the connection and the samples must then show. They are
// kept apart so that a row can leave a setting alone and still state its result: sampleRate 0 goes
// with rate 44100.
struct Format {
    const char* name;
    DWORD sampleRate; // 0: the setting is left alone (44100)
    DWORD mono;
    DWORD eightBit;
    DWORD bufferFrames; // 0: the setting is left alone (4096)
    int channels;
    int bits;
    int rate;
    long framesPerBuffer;
};

// A frame takes channels * bits / 8 bytes, so a full buffer is 4096 * 4 = 16384 bytes in the first
// row, 4096 * 1 = 4096 in the second and 1000 * 4 = 4000 in the third.
const Format kFormats[] = {
    {"defaults", 0, 0, 0, 0, 2, 16, 44100, 4096},
    {"8-bit mono", 0, 1, 1, 0, 1, 8, 44100, 4096},
    {"22050 Hz, 1000-frame buffers", 22050, 0, 0, 1000, 2, 16, 22050, 1000},
};

class Streaming : public FilterTest {
protected:
    // The tests call this before they make the filter. A zero rate or buffer size writes nothing,
    // and nothing here puts a default back after an earlier row. The row that sets both stands
    // last in kFormats for that reason to hold: a row of zeros after it could no longer count on
    // 44100 and 4096.
    void Apply(const Format& format)
    {
        if (format.sampleRate != 0) {
            SetSetting("SampleRate", format.sampleRate);
        }
        if (format.bufferFrames != 0) {
            SetSetting("BufferSize", format.bufferFrames);
        }
        // Written even when 0, so that a row following the 8-bit mono one returns to 16-bit
        // stereo.
        SetSetting("Mono", format.mono);
        SetSetting("8Bit", format.eightBit);
    }
};

// Returns a copy, which stays usable after the media type and its format block are freed. A
// missing or short block gives an all-zero structure, so the caller's comparisons fail instead of
// reading past the block.
WAVEFORMATEX WaveFormatOf(const AM_MEDIA_TYPE& type)
{
    WAVEFORMATEX wave = {};
    if (type.pbFormat != nullptr && type.cbFormat >= sizeof(WAVEFORMATEX)) {
        wave = *reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
    }
    return wave;
}

TEST_F(Streaming, ConnectionCarriesTheOnePcmTypeTheSettingsGive)
{
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        Apply(format);
        ComPtr<IBaseFilter> source = LoadedFilter(Write(ShortModule(ModuleFormat::It, 0.2)));
        GrabberChain chain(source.Get(), false);
        ASSERT_EQ(chain.Connected(), S_OK);

        AM_MEDIA_TYPE type = {};
        // The call fills in a structure whose format block the caller must free. From here to
        // FreeMediaType the checks are EXPECTs, so a mismatch does not return early and leak the
        // block.
        ASSERT_EQ(Output(source.Get())->ConnectionMediaType(&type), S_OK);
        const long blockAlign = format.channels * format.bits / 8;
        EXPECT_TRUE(IsEqualGUID(type.majortype, MEDIATYPE_Audio));
        EXPECT_TRUE(IsEqualGUID(type.subtype, MEDIASUBTYPE_PCM));
        EXPECT_TRUE(IsEqualGUID(type.formattype, FORMAT_WaveFormatEx));
        EXPECT_TRUE(type.bFixedSizeSamples);
        EXPECT_FALSE(type.bTemporalCompression);
        EXPECT_EQ(type.lSampleSize, static_cast<ULONG>(blockAlign));
        // 18 bytes is a WAVEFORMATEX with nothing appended, which agrees with the cbSize of 0
        // checked below.
        EXPECT_EQ(type.cbFormat, 18u);
        const WAVEFORMATEX wave = WaveFormatOf(type);
        EXPECT_EQ(wave.wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(wave.nChannels, format.channels);
        EXPECT_EQ(wave.nSamplesPerSec, static_cast<DWORD>(format.rate));
        // Bytes per second: 22050 * 4 = 88200 for the third row, 44100 * 1 = 44100 for 8-bit mono.
        EXPECT_EQ(wave.nAvgBytesPerSec, static_cast<DWORD>(format.rate * blockAlign));
        EXPECT_EQ(wave.nBlockAlign, blockAlign);
        EXPECT_EQ(wave.wBitsPerSample, format.bits);
        EXPECT_EQ(wave.cbSize, 0);
        FreeMediaType(type);

        ComPtr<IEnumMediaTypes> types;
        ASSERT_EQ(Output(source.Get())->EnumMediaTypes(types.Receive()), S_OK);
        AM_MEDIA_TYPE* offered[2] = {};
        ULONG fetched = 0;
        // Asking for two is what proves there is only one: Next answers S_FALSE when it hands out
        // fewer than requested. A request for one would succeed even if a second type followed.
        EXPECT_EQ(types->Next(2, offered, &fetched), S_FALSE);
        EXPECT_EQ(fetched, 1u) << "one type only";
        for (ULONG i = 0; i < fetched; ++i) {
            DeleteMediaType(offered[i]);
        }
    }
}

// The reference is rendered from the same file with the same format and block size, so both
// streams are cut at the same places. That allows a comparison block by block as well as of the
// whole PCM.
TEST_F(Streaming, PlaysToTheEndExactlyAsDumbRendersIt)
{
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        Apply(format);
        const std::wstring path = Write(ShortModule(ModuleFormat::It, 0.5));
        ComPtr<IBaseFilter> source = LoadedFilter(path);
        GrabberChain chain(source.Get(), false);
        ASSERT_EQ(chain.Connected(), S_OK);
        ASSERT_TRUE(chain.PlayToEnd(10000)) << "no EC_COMPLETE";

        const DirectRender direct =
            RenderWithDumb(AnsiPath(path), format.bits, format.channels, format.rate, format.framesPerBuffer);
        const std::vector<BYTE> played = chain.collector.Bytes();
        // Without this, two empty results would count as equal.
        ASSERT_GT(direct.bytes.size(), 0u);
        EXPECT_EQ(played.size(), direct.bytes.size());
        EXPECT_TRUE(fixtures::SamePcm(played, direct.bytes)) << "the PCM differs from DUMB's";

        // Every buffer is full but the last; sample times count frames, media
        // times follow the renderer's position times 152.
        const std::vector<SinkEvent> samples = chain.collector.Samples();
        // This has to stop the test on a mismatch, because the loop uses the sample's index to
        // read positionsAfterBlocks.
        ASSERT_EQ(samples.size(), direct.positionsAfterBlocks.size());
        const long blockAlign = format.channels * format.bits / 8;
        // Held in 64 bits because the product with 10000000 below leaves the 32-bit range at 215
        // frames.
        std::int64_t frames = 0;
        LONGLONG mediaStart = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            SCOPED_TRACE(i);
            const SinkEvent& sample = samples[i];
            if (i + 1 < samples.size()) {
                EXPECT_EQ(sample.lengthBytes, format.framesPerBuffer * blockAlign);
            } else {
                // The last buffer holds what remains of the module, which may also happen to be a
                // full block.
                EXPECT_LE(sample.lengthBytes, format.framesPerBuffer * blockAlign);
            }
            ASSERT_TRUE(sample.hasTime);
            // Times are in units of 100 ns and come from the total frame count, not from adding up
            // rounded durations. At 44100 Hz a block of 4096 frames is 928798 units rounded down;
            // six of those sum to 5572788, while 24576 frames give 5572789.
            EXPECT_EQ(sample.start, frames * 10000000 / format.rate);
            frames += sample.lengthBytes / blockAlign;
            EXPECT_EQ(sample.stop, frames * 10000000 / format.rate);
            ASSERT_TRUE(sample.hasMediaTime);
            // The expected start is the stop of the sample before, and 0 for the first, so the
            // media times must join without gap or overlap.
            EXPECT_EQ(sample.mediaStart, mediaStart);
            mediaStart = static_cast<LONGLONG>(direct.positionsAfterBlocks[i]) * 152;
            EXPECT_EQ(sample.mediaStop, mediaStart);
            EXPECT_FALSE(sample.discontinuity);
            EXPECT_TRUE(sample.syncPoint);
        }
    }
}

// No setting is written here, so the reference uses the values of the "defaults" row: 16 bits, 2
// channels, 44100 Hz and blocks of 4096 frames.
TEST_F(Streaming, XmS3mAndModPlayToTheEndToo)
{
    for (const ModuleFormat format : {ModuleFormat::Xm, ModuleFormat::S3m, ModuleFormat::Mod}) {
        SCOPED_TRACE(module_writer::ExtensionOf(format));
        const std::wstring path = Write(ShortModule(format, 0.3));
        ComPtr<IBaseFilter> source = LoadedFilter(path);
        GrabberChain chain(source.Get(), false);
        ASSERT_EQ(chain.Connected(), S_OK);
        ASSERT_TRUE(chain.PlayToEnd(10000));
        EXPECT_TRUE(fixtures::SamePcm(chain.collector.Bytes(),
                                      RenderWithDumb(AnsiPath(path), 16, 2, 44100, 4096).bytes));
    }
}

// The enumerator itself must still be handed out when no file is loaded; it is just empty. The
// connection then fails for want of a type, and the pin must not be left holding a peer.
TEST_F(Streaming, WithoutAModuleThePinOffersNothingAndCannotConnect)
{
    ComPtr<IBaseFilter> source = NewFilter();
    ComPtr<IPin> output = Output(source.Get());
    ComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(output->EnumMediaTypes(types.Receive()), S_OK);
    AM_MEDIA_TYPE* offered = nullptr;
    // A null count pointer is allowed because only one type is requested.
    EXPECT_NE(types->Next(1, &offered, nullptr), S_OK);

    GrabberChain chain(source.Get(), false);
    EXPECT_TRUE(FAILED(chain.Connected()));
    ComPtr<IPin> peer;
    EXPECT_EQ(output->ConnectedTo(peer.Receive()), VFW_E_NOT_CONNECTED);
}

TEST_F(Streaming, AProposedTypeDifferingInOneFormatByteIsRefused)
{
    ComPtr<IBaseFilter> source = LoadedFilter(Write(ShortModule(ModuleFormat::It, 0.2)));
    ComPtr<IPin> output = Output(source.Get());
    ComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(output->EnumMediaTypes(types.Receive()), S_OK);
    AM_MEDIA_TYPE* offered = nullptr;
    ASSERT_EQ(types->Next(1, &offered, nullptr), S_OK);
    // The unchanged type has to pass first, otherwise the refusals in the loop would prove nothing
    // about the changed byte.
    EXPECT_EQ(output->QueryAccept(offered), S_OK);
    for (ULONG byte = 0; byte < offered->cbFormat; ++byte) {
        // Flipping the lowest bit always changes the byte, and the same XOR after the check
        // restores it. Each round therefore differs from the offered type in exactly one byte.
        offered->pbFormat[byte] ^= 0x01;
        EXPECT_NE(output->QueryAccept(offered), S_OK) << "format byte " << byte;
        offered->pbFormat[byte] ^= 0x01;
    }
    DeleteMediaType(offered);
}

// The pin connected straight to a recording sink that states `requirements`.
struct SinkChain {
    // The outcome is stored in connected because a fatal assertion cannot be used in a
    // constructor; each test must check it before going on. The raw sink pointer is only for
    // access: sinkFilter holds the reference that keeps the object alive.
    explicit SinkChain(IBaseFilter* source, const ALLOCATOR_PROPERTIES& requirements)
    {
        SinkSettings settings;
        settings.statesRequirements = true;
        settings.requirements = requirements;
        sink = RecordingSink::Create(settings);
        sinkFilter = Adopt(sink);
        connected = ConnectStraight(graph, source, sinkFilter.Get(), sink->InputPin());
    }
    // To be called once connected is S_OK, since the allocator is settled while the pins connect.
    // As the function returns a value it can only use EXPECT, so it guards against a null
    // allocator itself and then returns zeros.
    ALLOCATOR_PROPERTIES Granted() const
    {
        ALLOCATOR_PROPERTIES granted = {};
        EXPECT_NE(sink->Input().NotifiedAllocator(), nullptr);
        if (sink->Input().NotifiedAllocator() != nullptr) {
            EXPECT_EQ(sink->Input().NotifiedAllocator()->GetProperties(&granted), S_OK);
        }
        return granted;
    }

    // Declared first and so destroyed last, after sinkFilter has released its reference.
    Graph graph;
    RecordingSink* sink = nullptr;
    ComPtr<IBaseFilter> sinkFilter;
    HRESULT connected = E_FAIL;
};

TEST_F(Streaming, BuffersAreAtLeastBufferSizeFramesAndTwoUnlessAskedOtherwise)
{
    // With 4 bytes a frame, a BufferSize of 4096 sets a floor of 16384 bytes: a request for 1000
    // is raised to it, one for 20000 is granted as asked. Zero or a negative size sets no floor,
    // so 1000 stays 1000, no request gives 16384, and 3 bytes become one frame of 4. A request for
    // 0 buffers gives 2, any other count here is kept.
    const struct {
        const char* name;
        // The setting is an unsigned DWORD, so -5 is handed over as 4294967291 and must be taken
        // as negative by the filter.
        DWORD bufferFrames;
        long requestedCount;
        long requestedBytes;
        long grantedCount;
        long grantedBytes;
    } cases[] = {
        {"nothing asked", 4096, 0, 0, 2, 16384},
        {"one buffer", 4096, 1, 0, 1, 16384},
        {"three buffers", 4096, 3, 0, 3, 16384},
        {"larger than the minimum", 4096, 0, 20000, 2, 20000},
        {"smaller than the minimum", 4096, 0, 1000, 2, 16384},
        {"no minimum", 0, 0, 1000, 2, 1000},
        {"a negative minimum", static_cast<DWORD>(-5), 0, 1000, 2, 1000},
        {"no minimum, nothing asked: the default 4096 frames", 0, 0, 0, 2, 16384},
        {"a negative minimum, nothing asked: the default 4096 frames", static_cast<DWORD>(-1), 0, 0, 2,
         16384},
        {"no minimum, less than a frame asked: a frame", 0, 0, 3, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetSetting("BufferSize", c.bufferFrames);
        ComPtr<IBaseFilter> source = LoadedFilter(Write(ShortModule(ModuleFormat::It, 0.2)));
        ALLOCATOR_PROPERTIES requirements = {};
        requirements.cBuffers = c.requestedCount;
        requirements.cbBuffer = c.requestedBytes;
        // An alignment of 1 demands nothing, which leaves count and size as the only requests.
        requirements.cbAlign = 1;
        SinkChain chain(source.Get(), requirements);
        ASSERT_EQ(chain.connected, S_OK);
        const ALLOCATOR_PROPERTIES granted = chain.Granted();
        EXPECT_EQ(granted.cBuffers, c.grantedCount);
        EXPECT_EQ(granted.cbBuffer, c.grantedBytes);
    }
}

TEST_F(Streaming, BufferSizeZeroOrBelowPlaysTheDefaultBlocksWhereDownstreamAsksForNoSize)
{
    for (const DWORD bufferFrames : {DWORD{0}, static_cast<DWORD>(-1)}) {
        // The cast makes the trace read -1 instead of 4294967295.
        SCOPED_TRACE(static_cast<long>(bufferFrames));
        SetSetting("BufferSize", bufferFrames);
        // Longer than one block, so that the first block is a whole one.
        const std::wstring path = Write(ShortModule(ModuleFormat::It, 0.3));
        ComPtr<IBaseFilter> source = LoadedFilter(path);
        // The Sample Grabber and the Null Renderer state no buffer size.
        GrabberChain chain(source.Get(), false);
        ASSERT_EQ(chain.Connected(), S_OK);
        ASSERT_TRUE(chain.PlayToEnd(10000)) << "no EC_COMPLETE";
        const std::vector<SinkEvent> samples = chain.collector.Samples();
        ASSERT_FALSE(samples.empty());
        // 16384 bytes, the default block of 4096 frames at 4 bytes each, though the setting names
        // no usable size.
        EXPECT_EQ(samples.front().lengthBytes, 4096 * 4);
        EXPECT_TRUE(fixtures::SamePcm(chain.collector.Bytes(),
                                      RenderWithDumb(AnsiPath(path), 16, 2, 44100, 4096).bytes));
    }
}

TEST_F(Streaming, StoppingAndRunningAgainGoesOnWhereTheRendererStands)
{
    // No filter here offers the graph IMediaSeeking, so its seek on Stop
    // reaches nobody: the renderer stays at the module's end.
    ComPtr<IBaseFilter> source = LoadedFilter(Write(ShortModule(ModuleFormat::It, 0.3)));
    // No buffer count, no size, alignment 1 and no prefix: the pin is free to choose its own
    // buffers.
    SinkChain chain(source.Get(), ALLOCATOR_PROPERTIES{0, 0, 1, 0});
    ASSERT_EQ(chain.connected, S_OK);
    ASSERT_EQ(chain.graph.control->Run(), S_OK);
    ASSERT_TRUE(chain.sink->WaitForEndOfStream(5000));
    // Shows that the first run did deliver data, so that an empty second run means something.
    EXPECT_GT(chain.sink->Samples().size(), 1u);
    EXPECT_EQ(chain.graph.control->Stop(), S_OK);

    // Drops the first run's events while the graph is stopped. Otherwise its samples would still
    // be there for the last check, and its end of stream could satisfy the second wait.
    chain.sink->ClearEvents();
    ASSERT_EQ(chain.graph.control->Run(), S_OK);
    EXPECT_TRUE(chain.sink->WaitForEndOfStream(5000));
    // The second run consists of an end of stream alone, as the renderer has nothing left to give.
    EXPECT_TRUE(chain.sink->Samples().empty());
}

TEST_F(Streaming, ADeliveryRefusedForItsOwnSakeEndsTheStream)
{
    ComPtr<IBaseFilter> source = LoadedFilter(Write(ShortModule(ModuleFormat::It, 0.5)));
    SinkSettings settings;
    // The sink accepts the first sample and answers the second with E_FAIL.
    settings.refuseSample = 2;
    settings.refusal = E_FAIL;
    RecordingSink* sink = RecordingSink::Create(settings);
    ComPtr<IBaseFilter> sinkFilter = Adopt(sink);
    Graph graph;
    ASSERT_EQ(ConnectStraight(graph, source.Get(), sinkFilter.Get(), sink->InputPin()), S_OK);
    ASSERT_EQ(graph.control->Run(), S_OK);

    // The wait is expected to run out: after the refusal no end of stream may arrive either.
    EXPECT_FALSE(sink->WaitForEndOfStream(500)) << "the stream went on after a refusal";
    // The refused sample is counted too, so 2 means one accepted and one refused. A third would
    // show that delivery continued.
    EXPECT_EQ(sink->Samples().size(), 2u);
    EXPECT_EQ(graph.control->Stop(), S_OK);
}

} // namespace
