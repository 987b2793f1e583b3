#include "hostile_it.h"

#include <cstring>
#include <string>
#include <utility>

namespace module_writer::hostile {

namespace {

// Offsets of ITTECH.TXT's header, sample header and instrument.

constexpr std::size_t kItOrderCount = 0x20;
constexpr std::size_t kItInstrumentCount = 0x22;
constexpr std::size_t kItSampleCount = 0x24;
constexpr std::size_t kItPatternCount = 0x26;
constexpr std::size_t kItCompatibleVersion = 0x2A;
constexpr std::size_t kItFlags = 0x2C;
constexpr std::size_t kItSpecial = 0x2E;
constexpr std::size_t kItMessageOffset = 0x38;
constexpr std::size_t kItOrders = 0xC0;

constexpr std::uint32_t kItUseInstruments = 4;
constexpr std::uint32_t kItRequestMidiConfiguration = 0x80;
constexpr std::uint32_t kItSpecialMessage = 1;
constexpr std::uint32_t kItSpecialMidiConfiguration = 8;

constexpr std::size_t kItSampleFlags = 0x12;
constexpr std::size_t kItSampleLength = 0x30;
constexpr std::size_t kItSampleLoopStart = 0x34;
constexpr std::size_t kItSampleLoopEnd = 0x38;
constexpr std::size_t kItSampleRate = 0x3C;
constexpr std::size_t kItSampleSustainLoopStart = 0x40;
constexpr std::size_t kItSampleSustainLoopEnd = 0x44;
constexpr std::size_t kItSampleData = 0x48;
constexpr std::uint32_t kItSampleStereo = 4;
constexpr std::uint32_t kItSampleLoop = 16;
constexpr std::uint32_t kItSampleSustainLoop = 32;
constexpr std::uint32_t kItSamplePingPongLoop = 64;
constexpr std::uint32_t kItSamplePingPongSustainLoop = 128;

constexpr std::size_t kItInstrumentBytes = 554;
constexpr std::size_t kItKeyboard = 64;
constexpr std::size_t kItVolumeEnvelope = 304;
constexpr int kItNotes = 120;

constexpr int kItEffectMidiMacro = 26; // Zxx

std::size_t ItInstrumentTable(const Bytes& b)
{
    return kItOrders + U16Le(b, kItOrderCount);
}

std::size_t ItSampleTable(const Bytes& b)
{
    return ItInstrumentTable(b) + 4 * U16Le(b, kItInstrumentCount);
}

std::size_t ItPatternTable(const Bytes& b)
{
    return ItSampleTable(b) + 4 * U16Le(b, kItSampleCount);
}

std::size_t ItTablesEnd(const Bytes& b)
{
    return ItPatternTable(b) + 4 * U16Le(b, kItPatternCount);
}

std::size_t ItSampleHeader(const Bytes& b, int sample)
{
    return U32Le(b, ItSampleTable(b) + 4 * sample);
}

std::size_t ItPattern(const Bytes& b, int pattern)
{
    return U32Le(b, ItPatternTable(b) + 4 * pattern);
}

// Where the file holds offsets into itself.
std::vector<std::size_t> ItOffsetFields(const Bytes& b)
{
    std::vector<std::size_t> fields;
    if (U16Le(b, kItSpecial) & kItSpecialMessage) {
        fields.push_back(kItMessageOffset);
    }
    for (std::size_t field = ItInstrumentTable(b); field < ItTablesEnd(b); field += 4) {
        fields.push_back(field);
    }
    for (std::uint32_t s = 0; s < U16Le(b, kItSampleCount); ++s) {
        fields.push_back(ItSampleHeader(b, static_cast<int>(s)) + kItSampleData);
    }
    return fields;
}

// Inserts `insertion` at `at`, moving every offset that points at or past it.
Bytes ItInsert(const Bytes& b, std::size_t at, const Bytes& insertion)
{
    std::vector<std::pair<std::size_t, std::uint32_t>> moved;
    for (std::size_t field : ItOffsetFields(b)) {
        std::uint32_t offset = U32Le(b, field);
        if (offset >= at) {
            offset += static_cast<std::uint32_t>(insertion.size());
        }
        moved.emplace_back(field >= at ? field + insertion.size() : field, offset);
    }
    Bytes out(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(at));
    Append(out, insertion);
    out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(at), b.end());
    for (const auto& [field, offset] : moved) {
        PutU32Le(out, field, offset);
    }
    return out;
}

// Adds one instrument (its bytes appended to the file) and switches the
// module to instrument mode.
Bytes ItWithInstrument(const Bytes& b, const Bytes& instrument)
{
    const std::size_t entry = ItSampleTable(b); // just past the instrument table
    Bytes out = ItInsert(b, entry, Bytes(4, 0));
    PutU16Le(out, kItInstrumentCount, U16Le(out, kItInstrumentCount) + 1);
    PutU16Le(out, kItFlags, U16Le(out, kItFlags) | kItUseInstruments);
    PutU32Le(out, entry, static_cast<std::uint32_t>(out.size()));
    Append(out, instrument);
    return out;
}

// An instrument of IT 2.00 and later whose keyboard plays sample 1 at every
// note, with a volume envelope that claims `volumeNodes` nodes (25 at most
// are valid).
Bytes ItInstrument(int volumeNodes)
{
    Bytes b(kItInstrumentBytes, 0);
    PutTag(b, 0, "IMPI");
    b[23] = 60;  // pitch-pan centre
    b[24] = 128; // global volume
    b[25] = 32;  // default pan
    for (int note = 0; note < kItNotes; ++note) {
        b[kItKeyboard + 2 * note] = static_cast<std::uint8_t>(note);
        b[kItKeyboard + 2 * note + 1] = 1;
    }
    b[kItVolumeEnvelope] = 1; // on
    b[kItVolumeEnvelope + 1] = static_cast<std::uint8_t>(volumeNodes);
    for (int node = 0; node < 25; ++node) {
        b[kItVolumeEnvelope + 6 + 3 * node] = 64;
        PutU16Le(b, kItVolumeEnvelope + 7 + 3 * node, static_cast<std::uint32_t>(node * 10));
    }
    return b;
}

// The same in the format of IT before 2.00 (used when the compatible version
// is below 0x200).
Bytes ItOldInstrument()
{
    Bytes b(kItInstrumentBytes, 0);
    PutTag(b, 0, "IMPI");
    b[17] = 1; // volume envelope on
    for (int note = 0; note < kItNotes; ++note) {
        b[kItKeyboard + 2 * note] = static_cast<std::uint8_t>(note);
        b[kItKeyboard + 2 * note + 1] = 1;
    }
    for (int node = 0; node < 25; ++node) {
        b[504 + 2 * node] = static_cast<std::uint8_t>(node * 4); // tick
        b[505 + 2 * node] = 64;                                  // magnitude
    }
    return b;
}

// One IT pattern's bytes: data length, rows, four reserved bytes, data.
Bytes ItPatternBlock(int rows, const Bytes& data)
{
    Bytes b(8, 0);
    PutU16Le(b, 0, static_cast<std::uint32_t>(data.size()));
    PutU16Le(b, 2, static_cast<std::uint32_t>(rows));
    Append(b, data);
    return b;
}

// Points pattern `pattern` at `block`, appended to the file; the old pattern
// stays in the file, unread.
Bytes ItWithPattern(const Bytes& b, int pattern, const Bytes& block)
{
    Bytes out = b;
    PutU32Le(out, ItPatternTable(out) + 4 * pattern, static_cast<std::uint32_t>(out.size()));
    Append(out, block);
    return out;
}

// One IT pattern entry with every field: channel (0-based), note,
// instrument, volume, effect letter number and value.
Bytes ItEntry(int channel, int note, int instrument, int volume, int effect, int value)
{
    return {static_cast<std::uint8_t>((channel + 1) | 0x80),
            0x0F,
            static_cast<std::uint8_t>(note),
            static_cast<std::uint8_t>(instrument),
            static_cast<std::uint8_t>(volume),
            static_cast<std::uint8_t>(effect),
            static_cast<std::uint8_t>(value)};
}

// The bytes of sample `sample`'s data, which the writer puts last in the file.
Bytes ItLastSampleData(const Bytes& b, int sample)
{
    const std::size_t data = U32Le(b, ItSampleHeader(b, sample) + kItSampleData);
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(data), b.end());
}

// The file up to sample `sample`'s data, then `data` in its place.
Bytes ItWithLastSampleData(const Bytes& b, int sample, const Bytes& data)
{
    const std::size_t start = U32Le(b, ItSampleHeader(b, sample) + kItSampleData);
    Bytes out(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(start));
    Append(out, data);
    return out;
}

void ItSetSampleField(Bytes& b, int sample, std::size_t field, std::uint32_t value)
{
    PutU32Le(b, ItSampleHeader(b, sample) + field, value);
}

void ItClearSampleLoop(Bytes& b, int sample)
{
    b.at(ItSampleHeader(b, sample) + kItSampleFlags) &= ~kItSampleLoop;
}

// Gives sample `sample` a sustain loop over frames [start, end), which the
// module writer does not write.
void ItSetSustainLoop(Bytes& b, int sample, std::uint32_t start, std::uint32_t end, bool pingPong)
{
    b.at(ItSampleHeader(b, sample) + kItSampleFlags) |=
        kItSampleSustainLoop | (pingPong ? kItSamplePingPongSustainLoop : 0);
    ItSetSampleField(b, sample, kItSampleSustainLoopStart, start);
    ItSetSampleField(b, sample, kItSampleSustainLoopEnd, end);
}

// An IT module with one sample that plays a note at the start.
ModuleDescription OneNoteIt(bool compressed, bool sixteenBit)
{
    ModuleDescription description = SimpleModule(ModuleFormat::It, 8);
    description.samples[0].itCompressed = compressed;
    description.samples[0].sixteenBit = sixteenBit;
    description.samples[0].lengthFrames = 3000;
    return description;
}

// An embedded MIDI configuration, as the loader reads it right after the
// offset tables: a count of 8-byte records to skip, 9 global macros, 16 SFx
// macros and 128 Zxx macros, 32 characters each.
Bytes MidiConfiguration(const std::string& firstSfMacro)
{
    Bytes b(2 + 32 * (9 + 16 + 128), 0);
    std::memcpy(b.data() + 2 + 32 * 9, firstSfMacro.data(), firstSfMacro.size());
    return b;
}

} // namespace

Bytes ItEnvelopeNodes()
{
    return ItWithInstrument(Simple(ModuleFormat::It), ItInstrument(200));
}

Bytes ItWithSampleRate(std::uint32_t rate)
{
    Bytes b = Simple(ModuleFormat::It);
    ItSetSampleField(b, 0, kItSampleRate, rate);
    return b;
}

// The writer's mono compressed stream twice, for the left and the right
// channel, in a sample marked stereo: DUMB counts a stereo sample's length
// in values of both channels.
Bytes ItCompressedStereo(bool sixteenBit)
{
    const ModuleDescription description = OneNoteIt(true, sixteenBit);
    const Bytes b = WriteModule(description);
    const Bytes stream = ItLastSampleData(b, 0);
    Bytes twice = stream;
    Append(twice, stream);
    Bytes out = ItWithLastSampleData(b, 0, twice);
    out.at(ItSampleHeader(out, 0) + kItSampleFlags) |= kItSampleStereo;
    const std::uint32_t frames = static_cast<std::uint32_t>(description.samples[0].lengthFrames);
    ItSetSampleField(out, 0, kItSampleLength, 2 * frames);
    ItSetSampleField(out, 0, kItSampleLoopStart, 2 * U32Le(out, ItSampleHeader(out, 0) + kItSampleLoopStart));
    ItSetSampleField(out, 0, kItSampleLoopEnd, 2 * U32Le(out, ItSampleHeader(out, 0) + kItSampleLoopEnd));
    return out;
}

Bytes ItTwoEventsOnOneChannel()
{
    Bytes data = ItEntry(0, 60, 1, 64, 0, 0);
    Append(data, ItEntry(0, 67, 1, 32, 0, 0));
    data.push_back(0); // end of row
    return ItWithPattern(Simple(ModuleFormat::It), 0, ItPatternBlock(8, data));
}

Bytes ItPatternEntryCutOff()
{
    // A note, an instrument and then nothing of the volume and effect the
    // mask announces.
    const Bytes data = {0x81, 0x0F, 60, 1};
    return ItWithPattern(Simple(ModuleFormat::It), 0, ItPatternBlock(8, data));
}

Bytes ItMidiMacroOfZs()
{
    Bytes b = Simple(ModuleFormat::It);
    b = ItInsert(b, ItTablesEnd(b), MidiConfiguration(std::string(32, 'z')));
    PutU16Le(b, kItSpecial, U16Le(b, kItSpecial) | kItSpecialMidiConfiguration);
    PutU16Le(b, kItFlags, U16Le(b, kItFlags) | kItRequestMidiConfiguration);
    // Z10 on a sounding note sends SF0.
    Bytes data = ItEntry(0, 60, 1, 64, kItEffectMidiMacro, 0x10);
    data.push_back(0);
    return ItWithPattern(b, 0, ItPatternBlock(8, data));
}

Bytes ItMidiFlagsDisagree()
{
    Bytes b = Simple(ModuleFormat::It);
    PutU16Le(b, kItFlags, U16Le(b, kItFlags) | kItRequestMidiConfiguration);
    return b;
}

Bytes ItOldFormatInstrument()
{
    Bytes b = ItWithInstrument(Simple(ModuleFormat::It), ItOldInstrument());
    PutU16Le(b, kItCompatibleVersion, 0x100);
    return b;
}

Bytes ItPatternsWithoutRows()
{
    Bytes b = Simple(ModuleFormat::It);
    for (std::uint32_t p = 0; p < U16Le(b, kItPatternCount); ++p) {
        PutU16Le(b, ItPattern(b, static_cast<int>(p)) + 2, 0);
    }
    return b;
}

Bytes ItSampleLengthHuge(bool compressed)
{
    Bytes b = WriteModule(OneNoteIt(compressed, false));
    ItClearSampleLoop(b, 0);
    ItSetSampleField(b, 0, kItSampleLength, kHugeFrames);
    return b;
}

Bytes ItCompressedBlockRunsDry()
{
    Bytes b = WriteModule(OneNoteIt(true, false));
    // The first block claims 2 bytes: its values run out after a handful.
    PutU16Le(b, U32Le(b, ItSampleHeader(b, 0) + kItSampleData), 2);
    return b;
}

Bytes ItCompressedWidthZero()
{
    // One block of 2 bytes: nine 1-bits, a width change (method 3) to
    // (0x1FF + 1) & 0xFF = 0 bits.
    return ItWithLastSampleData(WriteModule(OneNoteIt(true, false)), 0, {0x02, 0x00, 0xFF, 0x01});
}

Bytes ItOffsetsFarApart()
{
    Bytes b = Simple(ModuleFormat::It);
    // As signed longs, these lie more than 2^31 apart.
    PutU32Le(b, ItSampleTable(b), 0x7F000000);
    PutU32Le(b, ItPatternTable(b), 0x9F000000);
    return b;
}

// A full-scale 16-bit square wave on a hard-left channel at full mixing
// volume: the voice's left volume is 2.0. Padded to a size that the fuzz
// harness renders without interpolation, in 16-bit stereo.
Bytes ItHardPannedFullScale()
{
    ModuleDescription description = SimpleModule(ModuleFormat::It, 8);
    description.samples[0].sixteenBit = true;
    Bytes b = WriteModule(description);
    constexpr std::size_t kMixingVolume = 0x31;
    constexpr std::size_t kChannelPan = 0x40;
    b.at(kMixingVolume) = 128;
    b.at(kChannelPan) = 0;
    b.resize((b.size() + 11) / 12 * 12, 0);
    return b;
}

// A one-frame loop, with a sustain loop, at the largest resampling step (16384
// frames per output frame), released by a note-off. Padded to a size that the
// fuzz harness renders at 44100 Hz, in 16-bit stereo without interpolation.
Bytes ItShortLoopAtTheLargestStep()
{
    ModuleDescription description = OneNoteIt(false, false);
    PatternDescription pattern;
    pattern.rows = 8;
    pattern.events.push_back({0, 0, MiddleCNote(ModuleFormat::It), 1});
    pattern.events.push_back({2, 0, kNoteOff, 0});
    description.patterns = {pattern};
    description.orders = {0};
    Bytes b = WriteModule(description);
    b.at(ItSampleHeader(b, 0) + kItSampleFlags) |= kItSampleLoop;
    ItSetSampleField(b, 0, kItSampleLoopStart, 0);
    ItSetSampleField(b, 0, kItSampleLoopEnd, 1);
    ItSetSustainLoop(b, 0, 1, 2, false);
    ItSetSampleField(b, 0, kItSampleRate, 0x7FFFFFFF);
    std::size_t size = b.size();
    while (size % 192 != 180) {
        ++size;
    }
    b.resize(size, 0);
    return b;
}

// Eight voices on a short ping-pong loop, each frame's step longer than the
// loop, held for four hours of module time: tempo 1 makes every tick 2.5
// seconds long. While the length is measured every voice is silent, and a
// silent voice that took a pickup per loop end took one per frame: a load of
// hours. Found by the fuzzer.
Bytes ItShortPingPongLoopsAtTempo1()
{
    constexpr int kVoices = 8;
    ModuleDescription description = SimpleModule(ModuleFormat::It, 200, 31, 125);
    description.channels = kVoices;
    description.samples[0].lengthFrames = 64;
    description.samples[0].loopStart = 0;
    description.samples[0].loopEnd = 9;
    description.samples[0].c5Rate = 100000;
    PatternDescription pattern;
    pattern.rows = 200;
    for (int channel = 0; channel < kVoices; ++channel) {
        pattern.events.push_back({0, channel, 119, 1});
    }
    description.patterns = {pattern};
    description.orders = {0};
    Bytes b = WriteModule(description);
    b.at(ItSampleHeader(b, 0) + kItSampleFlags) |= kItSamplePingPongLoop;
    b.at(kItTempo) = 1;
    return b;
}

// A sample with a one-frame ping-pong sustain loop and, past it, a plain
// loop. The IT reader takes effect numbers as they stand, so an IT file can
// use DUMB's XM key-off (effect 32), which releases the sustain loop at once:
// here while the voice moves backwards. The voice went on backwards into the
// plain loop, whose pickup only moves a voice back by whole loops, never into
// it: called for ever, so the length measurement never ended. Found by the
// fuzzer.
Bytes ItKeyOffWhileASustainLoopPlaysBackwards()
{
    ModuleDescription description = SimpleModule(ModuleFormat::It, 16);
    description.channels = 1;
    description.samples[0].lengthFrames = 256;
    description.samples[0].loopStart = 32;
    description.samples[0].loopEnd = 224;
    description.samples[0].c5Rate = 44100;
    Bytes b = WriteModule(description);
    ItSetSustainLoop(b, 0, 0, 1, true);
    Bytes data = ItEntry(0, MiddleCNote(ModuleFormat::It), 1, 64, 0, 0);
    data.push_back(0);
    constexpr std::uint8_t kXmKeyOff = 32;
    constexpr std::uint8_t kEffectOnly = 0x08;
    Append(data, {0x81, kEffectOnly, kXmKeyOff, 0});
    constexpr int kRows = 16;
    data.insert(data.end(), kRows - 1, 0); // the key-off's row and the empty rows after it
    return ItWithPattern(b, 0, ItPatternBlock(kRows, data));
}

// The file ends inside its Zxx macros, which the loader reads without
// checking, and every part it points at lies at the largest offset: the
// loader then seeks there from a file that has already failed.
Bytes ItEndsInMidiMacrosBeforeTheLargestOffset()
{
    Bytes b = Simple(ModuleFormat::It);
    const std::size_t configuration = ItTablesEnd(b);
    b = ItInsert(b, configuration, MidiConfiguration(""));
    PutU16Le(b, kItSpecial, U16Le(b, kItSpecial) | kItSpecialMidiConfiguration);
    for (std::size_t field = ItInstrumentTable(b); field < ItTablesEnd(b); field += 4) {
        PutU32Le(b, field, 0x7FFFFFFF);
    }
    b.resize(configuration + 2 + 32 * (9 + 16) + 100);
    return b;
}

// A 16-bit stereo sample at the largest resampling step (16384 frames per
// output frame). Its first frames are mixed from a little stack buffer of
// history frames, and each frame carried the pointer into it 64 KiB on:
// past the top of the address space where the stack lies near it (as it
// does in the fuzz build's replay, which turns address randomisation off).
// Padded to the size at which the fuzz harness mixes with `quality`.
Bytes ItStereoSampleAtTheLargestStep(int quality)
{
    Bytes b = WriteModule(OneNoteIt(false, true));
    constexpr std::uint32_t kStereoFrames = 1500; // the 3000 mono frames written
    b.at(ItSampleHeader(b, 0) + kItSampleFlags) |= kItSampleStereo;
    ItSetSampleField(b, 0, kItSampleLength, kStereoFrames);
    ItSetSampleField(b, 0, kItSampleLoopStart, 0);
    ItSetSampleField(b, 0, kItSampleLoopEnd, kStereoFrames);
    ItSetSampleField(b, 0, kItSampleRate, 0x7FFFFFFF);
    while (b.size() % 3 != static_cast<std::size_t>(quality)) {
        b.push_back(0);
    }
    return b;
}

// A long unlooped sample at a rate so low that the resampler's step is the
// smallest it has (1/65536 of a frame at 44100 Hz): the frames to the
// sample's end passed 2^31, and the count wrapped to one that never moved
// the voice on, so the load (or, unmeasured, the playback) never ended. A
// C5 speed of 0xFFFFFFFF is read as -1, the same step. Found by a stress
// run. Padded to the size at which the fuzz harness mixes at 44100 Hz with
// `quality`.
Bytes ItLongSampleAtTheSmallestStep(std::uint32_t rate, bool sixteenBit, int quality)
{
    ModuleDescription description = SimpleModule(ModuleFormat::It, 8);
    description.samples[0].lengthFrames = 36000; // past 2^31 / 65536 frames, at a step of 1
    description.samples[0].sixteenBit = sixteenBit;
    description.samples[0].loopStart = -1;
    description.samples[0].loopEnd = -1;
    Bytes b = WriteModule(description);
    ItSetSampleField(b, 0, kItSampleRate, rate);
    constexpr std::size_t kFuzzRatesCycleBytes = 12 * 16;
    constexpr std::size_t kFuzzAt44100 = 12 * 15;
    while (b.size() % kFuzzRatesCycleBytes < kFuzzAt44100 ||
           b.size() % 3 != static_cast<std::size_t>(quality)) {
        b.push_back(0);
    }
    return b;
}

namespace {

// An IT 2.x instrument whose keyboard plays `keyboardSample` at every note,
// with the new-note action and duplicate check given, and its volume, pan
// and pitch envelopes on with `envelopeNodes` nodes each (-1: all off).
Bytes ItVariantInstrument(int newNoteAction, int duplicateCheck, int keyboardSample, int envelopeNodes)
{
    Bytes b = ItInstrument(envelopeNodes < 0 ? 0 : envelopeNodes);
    b[0x11] = static_cast<std::uint8_t>(newNoteAction);
    b[0x12] = static_cast<std::uint8_t>(duplicateCheck);
    for (int note = 0; note < kItNotes; ++note) {
        b[kItKeyboard + 2 * note + 1] = static_cast<std::uint8_t>(keyboardSample);
    }
    constexpr std::size_t kPanEnvelope = 0x182;
    constexpr std::size_t kPitchEnvelope = 0x1D4;
    for (std::size_t envelope : {std::size_t{kItVolumeEnvelope}, kPanEnvelope, kPitchEnvelope}) {
        b[envelope] = envelopeNodes < 0 ? 0 : 1 | 2 | 4; // on, looped, sustained
        b[envelope + 1] = static_cast<std::uint8_t>(envelopeNodes < 0 ? 0 : envelopeNodes);
        b[envelope + 2] = 0;
        b[envelope + 3] = 1;
        b[envelope + 4] = 0;
        b[envelope + 5] = 1;
        for (int node = 0; node < 25; ++node) {
            b[envelope + 6 + 3 * node] =
                envelope == kItVolumeEnvelope ? 64 : static_cast<std::uint8_t>(node * 5 - 30);
            PutU16Le(b, envelope + 7 + 3 * node, static_cast<std::uint32_t>(node * 3));
        }
    }
    return b;
}

// One IT pattern entry with the fields given (-1: left out).
Bytes ItEntryOf(int channel, int note, int instrument, int volume)
{
    const std::uint8_t mask = (note >= 0 ? 1 : 0) | (instrument >= 0 ? 2 : 0) | (volume >= 0 ? 4 : 0);
    Bytes b = {static_cast<std::uint8_t>((channel + 1) | 0x80), mask};
    for (int field : {note, instrument, volume}) {
        if (field >= 0) {
            b.push_back(static_cast<std::uint8_t>(field));
        }
    }
    return b;
}

// Rows with two notes on channel 0 (each with an instrument, the second
// without one, both without), a note without instrument first on channel
// 1, an instrument the module lacks, note-offs (255) and cuts (254) between.
Bytes ItTwoNotesPattern()
{
    const std::vector<std::vector<Bytes>> rows = {
        {ItEntryOf(0, 60, 1, 64), ItEntryOf(0, 67, 1, 48), ItEntryOf(1, 48, -1, 64)},
        {ItEntryOf(0, 62, -1, -1), ItEntryOf(0, 64, 1, -1), ItEntryOf(1, 50, 1, -1)},
        {ItEntryOf(0, 255, -1, -1), ItEntryOf(0, 65, 1, 32)},
        {ItEntryOf(0, 60, 7, -1), ItEntryOf(1, 254, -1, -1), ItEntryOf(1, 72, 1, 64)},
        {ItEntryOf(0, 40, 1, -1), ItEntryOf(0, 41, -1, -1), ItEntryOf(0, 42, 1, 10)},
        {},
        {ItEntryOf(1, 60, 1, -1), ItEntryOf(1, 60, 1, -1)},
        {},
    };
    Bytes data;
    for (const auto& row : rows) {
        for (const Bytes& entry : row) {
            Append(data, entry);
        }
        data.push_back(0);
    }
    return ItPatternBlock(static_cast<int>(rows.size()), data);
}

} // namespace

std::vector<std::pair<std::string, Bytes>> ItMalformedVariants()
{
    std::vector<std::pair<std::string, Bytes>> variants;
    const Bytes base = ItWithPattern(Simple(ModuleFormat::It), 0, ItTwoNotesPattern());
    for (int nna = 0; nna < 4; ++nna) {
        for (int dct = 0; dct < 2; ++dct) {
            for (int keyboardSample : {1, 0, 9}) {
                for (int nodes : {-1, 0, 1}) {
                    for (int length : {-1, 0, 1}) {
                        for (bool loopPastEnd : {false, true}) {
                            Bytes b =
                                ItWithInstrument(base, ItVariantInstrument(nna, dct, keyboardSample, nodes));
                            if (length >= 0) {
                                ItSetSampleField(b, 0, kItSampleLength, static_cast<std::uint32_t>(length));
                            }
                            if (loopPastEnd) {
                                b.at(ItSampleHeader(b, 0) + kItSampleFlags) |= kItSampleLoop;
                                const std::uint32_t frames = U32Le(b, ItSampleHeader(b, 0) + kItSampleLength);
                                ItSetSampleField(b, 0, kItSampleLoopStart, frames / 2);
                                ItSetSampleField(b, 0, kItSampleLoopEnd, frames + 100);
                            }
                            variants.emplace_back(
                                "it-nna" + std::to_string(nna) + "-dct" + std::to_string(dct) + "-keyboard" +
                                    std::to_string(keyboardSample) + "-nodes" + std::to_string(nodes) +
                                    "-length" + std::to_string(length) +
                                    (loopPastEnd ? "-loop-past-end" : ""),
                                std::move(b));
                        }
                    }
                }
            }
        }
    }
    return variants;
}

Bytes ItTwoNotesInOneRow(int newNoteAction)
{
    Bytes data = ItEntryOf(0, 60, 1, 64);
    Append(data, ItEntryOf(0, 67, 1, 48));
    data.push_back(0); // end of row
    const Bytes b = ItWithPattern(Simple(ModuleFormat::It), 0, ItPatternBlock(8, data));
    return ItWithInstrument(b, ItVariantInstrument(newNoteAction, 0, 1, -1));
}

} // namespace module_writer::hostile
