// A module file read through Media Foundation's source reader, which finds
// our handler through the registry: the PCM DUMB renders, with sample times
// from the frame count, to the module's end; the presentation's description
// and format; seeks.
#include "byte_stream_handler_entries.h"
#include "mf_test_fixture.h"
#include "pcm_comparison.h"

#include <mfapi.h>
#include <mferror.h>

extern "C" {
#include <dumb.h>
}

#include <algorithm>
#include <string>
#include <vector>

namespace {

using module_writer::ModuleFormat;

// Frames to units of 100 ns, truncated. The multiplication comes first to keep the precision: 4096
// frames at 44100 Hz give 40960000000 / 44100 = 928798, where dividing first would give 0.
LONGLONG FramesToReference(long long frames, int sampleRate)
{
    return frames * 10000000 / sampleRate;
}

// The times of samples as the source gives them: from `start`, counted in
// frames since it at the format's rate, held to the duration `end` when it
// is known (0 or more); the first one marked discontinuous.
void ExpectTimesFollowFrames(const ReadOutcome& outcome, const PcmFormat& format, LONGLONG start,
                             LONGLONG end = -1)
{
    // Times come from the running frame total, not from adding up durations, so truncation never
    // accumulates.
    long long frames = 0;
    for (std::size_t index = 0; index < outcome.samples.size(); ++index) {
        const ReadSampleRecord& sample = outcome.samples[index];
        // Whole frames up to the end of this sample: 16384 bytes of 16-bit stereo, at 4 bytes a
        // frame, add 4096.
        const long long after = frames + static_cast<long long>(sample.bytes) / format.BlockAlignBytes();
        LONGLONG stop = start + FramesToReference(after, format.sampleRate);
        LONGLONG time = start + FramesToReference(frames, format.sampleRate);
        // The stop is held to the end first and the time then to the stop, so a sample that would
        // begin past the end is expected at the end with duration 0, never a negative one.
        if (end >= 0) {
            stop = std::min(stop, end);
            time = std::min(time, stop);
        }
        EXPECT_EQ(sample.time, time) << "sample " << index;
        // A duration is the difference of two truncated times, so equal samples may differ by one
        // unit: at 44100 Hz the first 4096 frames last 928798, the sixth such block 928799.
        // Checking time plus duration against the stop allows for that.
        EXPECT_EQ(sample.time + sample.duration, stop) << "sample " << index;
        // The mark belongs to the first sample after the start or the seek and to no later one.
        EXPECT_EQ(sample.discontinuity, index == 0) << "sample " << index;
        frames = after;
    }
}

// MF_PD_DURATION as the reader gives it; -1 when there is none.
LONGLONG DurationOf(IMFSourceReader* reader)
{
    PROPVARIANT duration;
    PropVariantInit(&duration);
    // A missing attribute and one of another type both give -1, which is also the default for
    // `end` in ExpectTimesFollowFrames: the times are then not held to a duration.
    if (FAILED(reader->GetPresentationAttribute(static_cast<DWORD>(MF_SOURCE_READER_MEDIASOURCE), MF_PD_DURATION,
                                                &duration)) ||
        duration.vt != VT_UI8) {
        return -1;
    }
    return static_cast<LONGLONG>(duration.uhVal.QuadPart);
}

// Runs once for each module format; the base fixture gives the files and the settings sandbox.
class SourceReader : public MediaFoundationTest, public ::testing::WithParamInterface<ModuleFormat> {};

TEST_P(SourceReader, ReadsToTheEndWhatDumbRenders)
{
    // 8 rows at speed 3 and tempo 250: a row lasts 3 * 2.5 / 250 = 0.03 s, so the module plays for
    // 0.24 s.
    const std::string path = Write(module_writer::SimpleModule(GetParam(), 8, 3, 250), "module");
    ComPtr<IMFSourceReader> reader;
    ASSERT_EQ(CreateReaderFromPath(path, reader), S_OK);

    const ReadOutcome outcome = ReadToEnd(reader.Get());
    EXPECT_EQ(outcome.failure, S_OK);
    EXPECT_TRUE(outcome.ended);
    const std::vector<std::uint8_t> expected = RenderWithDumb(path, PcmFormat{});
    // Without this, a render that gave nothing would match a reader that gave nothing.
    ASSERT_FALSE(expected.empty());
    // Compared apart from the contents so that a failure prints both lengths.
    EXPECT_EQ(outcome.pcm.size(), expected.size());
    EXPECT_TRUE(fixtures::SamePcm(outcome.pcm, expected));
    ExpectTimesFollowFrames(outcome, PcmFormat{}, 0, DurationOf(reader.Get()));
}

INSTANTIATE_TEST_SUITE_P(Formats, SourceReader,
                         ::testing::Values(ModuleFormat::It, ModuleFormat::Xm, ModuleFormat::S3m,
                                           ModuleFormat::Mod),
                         [](const ::testing::TestParamInfo<ModuleFormat>& info) {
                             // The + 1 skips the extension's dot, which gtest does not accept in a
                             // test name.
                             return std::string(module_writer::ExtensionOf(info.param) + 1);
                         });

// Three settings as they are stored in the registry, and the PCM format the source must make of
// them.
struct FormatCase {
    const char* name;
    DWORD sampleRate;
    DWORD mono;
    DWORD eightBit;
    PcmFormat expected;
};

class SourceFormat : public MediaFoundationTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(SourceFormat, StreamTypeAndPcmFollowTheSettings)
{
    const FormatCase& format = GetParam();
    // The settings have to be in place before the reader is made, since the stream's type is asked
    // for straight after.
    SettingsKeySandbox::WriteDword("SampleRate", format.sampleRate);
    SettingsKeySandbox::WriteDword("Mono", format.mono);
    SettingsKeySandbox::WriteDword("8Bit", format.eightBit);
    const std::string path = Write(module_writer::SimpleModule(ModuleFormat::It, 8, 3, 250), "module");
    ComPtr<IMFSourceReader> reader;
    ASSERT_EQ(CreateReaderFromPath(path, reader), S_OK);

    ComPtr<IMFMediaType> type;
    // The native type is what the source itself offers, before any conversion the reader could be
    // asked for.
    ASSERT_EQ(reader->GetNativeMediaType(static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM), 0,
                                         type.Receive()),
              S_OK);
    GUID major = GUID_NULL;
    GUID subtype = GUID_NULL;
    EXPECT_EQ(type->GetGUID(MF_MT_MAJOR_TYPE, &major), S_OK);
    EXPECT_EQ(type->GetGUID(MF_MT_SUBTYPE, &subtype), S_OK);
    EXPECT_TRUE(IsEqualGUID(major, MFMediaType_Audio));
    EXPECT_TRUE(IsEqualGUID(subtype, MFAudioFormat_PCM));
    const PcmFormat& pcm = format.expected;
    EXPECT_EQ(MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_SAMPLES_PER_SECOND, 0),
              static_cast<UINT32>(pcm.sampleRate));
    EXPECT_EQ(MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_NUM_CHANNELS, 0),
              static_cast<UINT32>(pcm.channels));
    EXPECT_EQ(MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_BITS_PER_SAMPLE, 0),
              static_cast<UINT32>(pcm.bits));
    EXPECT_EQ(MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_BLOCK_ALIGNMENT, 0),
              static_cast<UINT32>(pcm.BlockAlignBytes()));
    // Bytes a second follow from the other fields: 4 * 44100 = 176400 for the defaults, 1 * 22050
    // = 22050 for mono at 8 bits.
    EXPECT_EQ(MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_AVG_BYTES_PER_SECOND, 0),
              static_cast<UINT32>(pcm.BlockAlignBytes() * pcm.sampleRate));

    const ReadOutcome outcome = ReadToEnd(reader.Get());
    EXPECT_TRUE(outcome.ended);
    // The same format goes to DUMB's render, so the bytes read must agree with the advertised
    // type, not just the type with the settings.
    EXPECT_TRUE(fixtures::SamePcm(outcome.pcm, RenderWithDumb(path, pcm), pcm.BlockAlignBytes()));
    ExpectTimesFollowFrames(outcome, pcm, 0, DurationOf(reader.Get()));
}

// Besides plain values, two rules are covered: a flag is on for any nonzero number tried here
// (8Bit is 7 in one case), and a sample rate of 0 falls back to 44100.
INSTANTIATE_TEST_SUITE_P(Settings, SourceFormat,
                         ::testing::Values(FormatCase{"defaults", 44100, 0, 0, PcmFormat{44100, 2, 16}},
                                           FormatCase{"mono_8bit_22050", 22050, 1, 1, PcmFormat{22050, 1, 8}},
                                           FormatCase{"stereo_8bit_8000", 8000, 0, 7, PcmFormat{8000, 2, 8}},
                                           FormatCase{"rate_0_is_44100", 0, 1, 0, PcmFormat{44100, 1, 16}}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

using SourceBlocks = MediaFoundationTest;

// The first sample's size shows the block length in use. With the default format a frame is 4
// bytes, so 4096 frames make 16384 bytes. A block is capped at half a second: 65536 frames asked
// for at 44100 Hz become 22050, or 88200 bytes.
TEST_F(SourceBlocks, SamplesHoldBufferSizeFramesUpToHalfASecondAndTheDefaultAtZeroOrBelow)
{
    // 1.92 s, longer than the longest sample.
    const std::string path = Write(module_writer::SimpleModule(ModuleFormat::It, 16, 6, 125), "module");
    const struct {
        const char* name;
        DWORD bufferFrames; // 0xFFFFFFFF: the setting is left out
        std::size_t sampleBytes;
    } cases[] = {
        {"the default", 0xFFFFFFFF, 4096 * 4},
        {"1000 frames", 1000, 1000 * 4},
        {"0: the default", 0, 4096 * 4},
        {"-1: the default", static_cast<DWORD>(-1), 4096 * 4},
        {"65536 frames: half a second at most", 65536, 22050 * 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from no settings, so neither the last case's BufferSize nor what its
        // source wrote back carries over.
        SettingsKeySandbox::DeleteKey();
        if (c.bufferFrames != 0xFFFFFFFF) {
            SettingsKeySandbox::WriteDword("BufferSize", c.bufferFrames);
        }
        ComPtr<IMFSourceReader> reader;
        ASSERT_EQ(CreateReaderFromPath(path, reader), S_OK);
        // One sample is enough: the module is longer than a full block in each case, so the first
        // is not cut short by the end.
        const ReadOutcome outcome = ReadToEnd(reader.Get(), 1);
        ASSERT_EQ(outcome.samples.size(), 1u);
        EXPECT_EQ(outcome.samples.front().bytes, c.sampleBytes);
        // The source writes its settings back as it goes: before the next case writes its own.
        reader.Reset();
        // Waits for the old source to be gone, since a late write-back would overwrite the next
        // case's setting.
        ASSERT_TRUE(EverythingReleased());
    }
}

using SourceDescription = MediaFoundationTest;

// The duration is the play time of DUMB's length, to the nearest 100 ns; for
// a module of 8 minutes the filter's media time would be 1.9 s short of it.
TEST_F(SourceDescription, PresentationHasThePlayTimeOfTheModuleLength)
{
    // The short module lasts 16 * 3 * 2.5 / 250 = 0.48 s, the long one 206 * 31 * 2.5 / 32 = 498.9
    // s. An error in the time scale that grows with length shows in the second.
    const struct {
        const char* name;
        int rows, speed, tempo;
    } cases[] = {{"short", 16, 3, 250}, {"eight_minutes", 206, 31, 32}};
    for (const auto& c : cases) {
        const std::string path = Write(module_writer::SimpleModule(ModuleFormat::It, c.rows, c.speed, c.tempo), c.name);
        ComPtr<IMFMediaSource> source;
        ASSERT_EQ(CreateSourceFromPath(path, source), S_OK) << c.name;
        ComPtr<IMFPresentationDescriptor> descriptor;
        ASSERT_EQ(source->CreatePresentationDescriptor(descriptor.Receive()), S_OK) << c.name;
        dumb_register_stdfiles();
        // The full load, not the quick one: it plays the module through to find the length that
        // duh_get_length then returns.
        DUH* duh = dumb_load_it(path.c_str());
        ASSERT_NE(duh, nullptr) << c.name;
        const long long lengthModule = duh_get_length(duh);
        unload_duh(duh);
        UINT64 duration = 0;
        EXPECT_EQ(descriptor->GetUINT64(MF_PD_DURATION, &duration), S_OK) << c.name;
        // DUMB counts 65536 units a second. Adding 32768, half the divisor, rounds to the nearest:
        // one unit gives 10032768 / 65536 = 153, where truncation would give 152.
        EXPECT_EQ(duration, static_cast<UINT64>((lengthModule * 10000000 + 32768) / 65536)) << c.name;
        EXPECT_EQ(source->Shutdown(), S_OK) << c.name;
    }
}

TEST_F(SourceDescription, PresentationHasTheMimeTypeAndOneStream)
{
    const std::string path = Write(module_writer::SimpleModule(ModuleFormat::It, 16, 3, 250), "module");
    ComPtr<IMFMediaSource> source;
    ASSERT_EQ(CreateSourceFromPath(path, source), S_OK);
    ComPtr<IMFPresentationDescriptor> descriptor;
    ASSERT_EQ(source->CreatePresentationDescriptor(descriptor.Receive()), S_OK);

    // MF_PD_MIME_TYPE
    const GUID mimeTypeAttribute = {
        0x6c990d37, 0xbb8e, 0x477a, {0x85, 0x98, 0x0d, 0x5d, 0x96, 0xfc, 0xd8, 0x8a}};
    wchar_t mimeType[64] = {};
    EXPECT_EQ(descriptor->GetString(mimeTypeAttribute, mimeType, 64, nullptr), S_OK);
    EXPECT_STREQ(mimeType, L"audio/mod");

    DWORD streams = 0;
    EXPECT_EQ(descriptor->GetStreamDescriptorCount(&streams), S_OK);
    EXPECT_EQ(streams, 1u);
    DWORD characteristics = 0;
    EXPECT_EQ(source->GetCharacteristics(&characteristics), S_OK);
    // Compared for equality, so a further capability flag fails as much as a missing one.
    EXPECT_EQ(characteristics, static_cast<DWORD>(MFMEDIASOURCE_CAN_SEEK | MFMEDIASOURCE_CAN_PAUSE));
    EXPECT_EQ(source->Shutdown(), S_OK);
}

TEST_F(SourceDescription, QuickLoadLeavesTheDurationOut)
{
    // Turns off the run that measures the length. It must be written before the source is created,
    // as the length is found during the load.
    SettingsKeySandbox::WriteDword("InitialRunthrough", 0);
    const std::string path = Write(module_writer::SimpleModule(ModuleFormat::Xm, 16, 3, 250), "module");
    ComPtr<IMFMediaSource> source;
    ASSERT_EQ(CreateSourceFromPath(path, source), S_OK);
    ComPtr<IMFPresentationDescriptor> descriptor;
    ASSERT_EQ(source->CreatePresentationDescriptor(descriptor.Receive()), S_OK);
    UINT64 duration = 0;
    // The attribute is absent, not present as 0, so a host can tell an unknown length from an
    // empty module.
    EXPECT_EQ(descriptor->GetUINT64(MF_PD_DURATION, &duration), MF_E_ATTRIBUTENOTFOUND);
    EXPECT_EQ(source->Shutdown(), S_OK);
}

// A seek target as a share of the length, so that the cases hold whatever module the test writes.
struct SeekCase {
    const char* name;
    double fractionOfLength; // of the module's length; above 1 is past the end
};

class SourceReaderSeek : public MediaFoundationTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(SourceReaderSeek, WhatFollowsIsDumbFromThere)
{
    const std::string path = Write(module_writer::SimpleModule(ModuleFormat::It, 32, 3, 250), "module");
    const double lengthReference = module_writer::SimpleModuleSeconds(32, 3, 250) * 1e7;
    // The module lasts 32 * 0.03 = 0.96 s, or 9600000 units: the middle is about 4800000 and the
    // case at 1.5 about 14400000, well past the end.
    const LONGLONG position = static_cast<LONGLONG>(lengthReference * GetParam().fractionOfLength);
    ComPtr<IMFSourceReader> reader;
    ASSERT_EQ(CreateReaderFromPath(path, reader), S_OK);
    // Some of the start first, so that the seek leaves a position behind.
    ReadToEnd(reader.Get(), 3);

    PROPVARIANT where = TimeVariant(position);
    ASSERT_EQ(reader->SetCurrentPosition(GUID_NULL, where), S_OK);
    // Collects only what comes after the seek; the samples read before it are thrown away.
    const ReadOutcome outcome = ReadToEnd(reader.Get());
    EXPECT_EQ(outcome.failure, S_OK);
    EXPECT_TRUE(outcome.ended);
    if (GetParam().fractionOfLength >= 1.0) {
        // Looped playback is off: at or past the end the module has ended.
        EXPECT_TRUE(outcome.pcm.empty()) << outcome.pcm.size() << " bytes read past the end";
    } else {
        // DUMB renders from the same position in a fresh run, so anything left over from the
        // samples read before the seek shows as a difference.
        EXPECT_TRUE(fixtures::SamePcm(outcome.pcm, RenderWithDumb(path, PcmFormat{}, position)))
            << outcome.pcm.size() << " bytes read";
    }
    // Stamps count from the position asked for, and the first sample after the seek is again
    // marked discontinuous. Past the end there are no samples and this checks nothing.
    ExpectTimesFollowFrames(outcome, PcmFormat{}, position, DurationOf(reader.Get()));
}

// An 8 min 18.9 s module (206 rows of 2.42 s), where the filter's media time
// would be 1.9 s short: a seek to T plays what DUMB plays from the module
// time nearest T, stamped from T in play time, and the last sample ends at
// the duration, never past it (at 48000 Hz the frames' clock runs a little
// ahead of DUMB's).
using LongModuleSeek = MediaFoundationTest;

TEST_F(LongModuleSeek, IsInPlayTimeAndEndsAtTheDuration)
{
    // Positions in 100 ns units: 61.25 s, 250.5 s, 490 s and 600 s, against a length of 498.9 s.
    // Just the last lies past the end.
    const struct {
        const char* name;
        int sampleRate;
        LONGLONG positionReference;
    } cases[] = {
        {"start", 8000, 0},
        {"one_minute", 8000, 612500000},
        {"past_four_minutes", 8000, 2505000000},
        {"near_the_end", 8000, 4900000000},
        {"near_the_end_at_48000", 48000, 4900000000},
        {"past_the_end", 8000, 6000000000},
    };
    const std::string path = Write(module_writer::SimpleModule(ModuleFormat::It, 206, 31, 32), "long");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Mono at 16 bits, so a frame is 2 bytes; the low rate keeps a render of over eight
        // minutes small.
        const PcmFormat format{c.sampleRate, 1, 16};
        SettingsKeySandbox::WriteDword("SampleRate", format.sampleRate);
        SettingsKeySandbox::WriteDword("Mono", 1);
        ComPtr<IMFSourceReader> reader;
        ASSERT_EQ(CreateReaderFromPath(path, reader), S_OK);
        const LONGLONG durationReference = DurationOf(reader.Get());
        // Also guards the branch below: a duration of -1 would send every position down the path
        // for seeks past the end.
        EXPECT_GT(durationReference, 4980000000); // 8:18
        PROPVARIANT where = TimeVariant(c.positionReference);
        ASSERT_EQ(reader->SetCurrentPosition(GUID_NULL, where), S_OK);

        const ReadOutcome outcome = ReadToEnd(reader.Get());
        EXPECT_EQ(outcome.failure, S_OK);
        EXPECT_TRUE(outcome.ended);
        if (c.positionReference >= durationReference) {
            EXPECT_TRUE(outcome.pcm.empty()) << outcome.pcm.size() << " bytes read past the end";
            continue;
        }
        // Must stop the test here, because front() and back() below need at least one sample.
        ASSERT_FALSE(outcome.samples.empty());
        EXPECT_TRUE(fixtures::SamePcm(outcome.pcm, RenderWithDumb(path, format, c.positionReference),
                                      format.BlockAlignBytes()));
        ExpectTimesFollowFrames(outcome, format, c.positionReference, durationReference);
        // The last sample ends at the duration, within one sample's length.
        const LONGLONG longestReference =
            FramesToReference(static_cast<long long>(outcome.samples.front().bytes) / format.BlockAlignBytes(),
                              format.sampleRate);
        // The first sample stands for a full block. The last may be shorter, so its end may fall
        // up to one block before the duration but not after it.
        const ReadSampleRecord& last = outcome.samples.back();
        EXPECT_LE(last.time + last.duration, durationReference);
        EXPECT_GE(last.time + last.duration, durationReference - longestReference);
    }
}

// The first three fractions are below 1.0 and are compared with DUMB's render; 1.5 takes the
// branch that expects no bytes.
INSTANTIATE_TEST_SUITE_P(Positions, SourceReaderSeek,
                         ::testing::Values(SeekCase{"start", 0.0}, SeekCase{"middle", 0.5},
                                           SeekCase{"near_the_end", 0.97}, SeekCase{"past_the_end", 1.5}),
                         [](const ::testing::TestParamInfo<SeekCase>& info) { return info.param.name; });

} // namespace
