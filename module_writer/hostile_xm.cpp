/*
 * Makes broken XM modules by writing a well-formed one and then editing its bytes. Where the
 * damage lies past the file header, XmLayoutOf() walks the file to find the pattern, instrument
 * and sample headers, and the edits are placed relative to those. The walk relies on the size and
 * count fields, so a layout is taken while the fields it needs are still intact. Blocks are found
 * by adding up sizes, so bytes can be cut or inserted if the sizes around them follow, unless the
 * mismatch is the case itself.
 */
#include "hostile_xm.h"

namespace module_writer::hostile {

namespace {

// Offsets from 60 up count from the start of the file, the smaller ones from their own header: 5
// and 7 from a pattern's, 27 from an instrument's, 14 from a sample's.
constexpr std::size_t kXmHeaderSizeField = 60;
constexpr std::size_t kXmChannelCount = 68;
constexpr std::size_t kXmPatternCount = 70;
constexpr std::size_t kXmInstrumentCount = 72;
constexpr std::size_t kXmPatternRows = 5;
constexpr std::size_t kXmPatternDataBytes = 7;
constexpr std::size_t kXmInstrumentSamples = 27;
constexpr std::size_t kXmSampleHeaderBytes = 40;
constexpr std::size_t kXmSampleType = 14;
// Low two bits of the sample type byte, zero for no loop. The flag for 16-bit data lies higher and
// survives the masking.
constexpr std::uint8_t kXmLoopTypes = 3;

// File offsets, good only for the bytes they were read from: an erase or insert shifts those
// behind it.
struct XmLayout {
    std::vector<std::size_t> patterns;      // pattern headers
    std::vector<std::size_t> instruments;   // instrument headers
    std::vector<std::size_t> sampleHeaders; // all instruments' samples, in order
};

XmLayout XmLayoutOf(const Bytes& b)
{
    XmLayout layout;
    // The size counts from its own field, so a size of 276 puts the first pattern at 336.
    std::size_t at = kXmHeaderSizeField + U32Le(b, kXmHeaderSizeField);
    for (std::uint32_t p = 0; p < U16Le(b, kXmPatternCount); ++p) {
        layout.patterns.push_back(at);
        // Both sizes are read at the old offset. A 9-byte header with 20 bytes of data puts the
        // next header 29 bytes on.
        at += U32Le(b, at) + U16Le(b, at + kXmPatternDataBytes);
    }
    for (std::uint32_t i = 0; i < U16Le(b, kXmInstrumentCount); ++i) {
        layout.instruments.push_back(at);
        const std::uint32_t samples = U16Le(b, at + kXmInstrumentSamples);
        at += U32Le(b, at);
        std::size_t dataBytes = 0;
        for (std::uint32_t s = 0; s < samples; ++s) {
            layout.sampleHeaders.push_back(at);
            // An instrument's sample headers stand together, with all their data after them, so
            // the lengths are summed here and skipped after the loop.
            dataBytes += U32Le(b, at);
            at += kXmSampleHeaderBytes;
        }
        at += dataBytes;
    }
    return layout;
}

// A note of instrument 1, a row naming instrument 2 alone, then a key-off,
// on channel 0.
Bytes KeyOffAfterInstrumentTwo()
{
    ModuleDescription description = SimpleModule(ModuleFormat::Xm, 8);
    // Pushing an element of the same vector is well defined even if the storage moves. The copy
    // serves as instrument 2.
    description.samples.push_back(description.samples[0]);
    PatternDescription pattern;
    pattern.rows = 8;
    pattern.events.push_back({0, 0, MiddleCNote(ModuleFormat::Xm), 1});
    pattern.events.push_back({1, 0, kNoNote, 2});
    pattern.events.push_back({2, 0, kNoteOff, 0});
    description.patterns = {pattern};
    description.orders = {0};
    Bytes b = WriteModule(description);
    return b;
}

} // namespace

Bytes XmKeyOffAfterUnknownInstrument()
{
    Bytes b = KeyOffAfterInstrumentTwo();
    // Instrument 2 is still in the file, but past the count: the loader stops
    // after instrument 1, and the pattern names one the module lacks.
    PutU16Le(b, kXmInstrumentCount, 1);
    return b;
}

Bytes XmPatternEntryCutOff()
{
    ModuleDescription description = SimpleModule(ModuleFormat::Xm, 8);
    PatternDescription pattern;
    pattern.rows = 4;
    // The last row and last channel, so that this entry ends the pattern's data and the cut falls
    // inside it.
    pattern.events.push_back({3, description.channels - 1, MiddleCNote(ModuleFormat::Xm), 1});
    description.patterns = {pattern};
    description.orders = {0};
    const Bytes b = WriteModule(description);
    const std::size_t header = XmLayoutOf(b).patterns[0];
    // With the header at 336, 9 header bytes and 20 of data, the last byte is at 336 + 9 + 20 - 1
    // = 364. The count drops to 19 too, so the next block still starts where the sizes say.
    const std::uint32_t dataBytes = U16Le(b, header + kXmPatternDataBytes);
    // The last entry's last byte goes, from the file and from the count.
    Bytes out = Erase(b, header + U32Le(b, header) + dataBytes - 1, 1);
    PutU16Le(out, header + kXmPatternDataBytes, dataBytes - 1);
    return out;
}

Bytes XmPatternsWithoutRows()
{
    Bytes b = Simple(ModuleFormat::Xm);
    const XmLayout layout = XmLayoutOf(b);
    // From the last pattern back, so that earlier offsets stay valid.
    for (auto header = layout.patterns.rbegin(); header != layout.patterns.rend(); ++header) {
        // Must be read before the count is zeroed below. The erase cuts behind the header, so
        // *header holds for both writes.
        const std::uint32_t dataBytes = U16Le(b, *header + kXmPatternDataBytes);
        b = Erase(b, *header + U32Le(b, *header), dataBytes);
        PutU16Le(b, *header + kXmPatternRows, 0);
        PutU16Le(b, *header + kXmPatternDataBytes, 0);
    }
    return b;
}

// Changes the length but adds no data, so the header promises far more than the file holds.
Bytes XmSampleLengthHuge()
{
    Bytes b = Simple(ModuleFormat::Xm);
    const std::size_t header = XmLayoutOf(b).sampleHeaders[0];
    // ~ works on an int, so the cast brings ~3 back to the byte 0xFC.
    b.at(header + kXmSampleType) &= static_cast<std::uint8_t>(~kXmLoopTypes);
    PutU32Le(b, header, kHugeFrames); // bytes, for an 8-bit sample
    return b;
}

Bytes XmInstrumentHeaderShort()
{
    Bytes b = Simple(ModuleFormat::Xm);
    const std::size_t instrument = XmLayoutOf(b).instruments[0];
    constexpr std::size_t kFieldBytes = 243; // all that DUMB reads of an instrument with samples
    // A stated size of 263 loses 20 bytes. The size must be at least 243, or the unsigned
    // subtraction wraps, and it must be read before the next line overwrites it.
    b = Erase(b, instrument + kFieldBytes, U32Le(b, instrument) - kFieldBytes);
    PutU32Le(b, instrument, 40); // a size below the fields, as some writers give
    return b;
}

// Changes the size field alone. After 243 bytes of fields, 0x80000100 leaves 2^31 + 13 to skip,
// too much for a signed 32-bit count; 243 + 0x7FFFFFF0 leaves 2^31 - 16, which fits but passes
// 2^31 once added to the file position.
Bytes XmInstrumentHeaderSize(std::uint32_t size)
{
    Bytes b = Simple(ModuleFormat::Xm);
    PutU32Le(b, XmLayoutOf(b).instruments[0], size);
    return b;
}

// Instrument 1 stays whole and the count stays at 2, so a loader already holds a sample when it
// meets the cut.
Bytes XmLoadFailsAfterASample()
{
    ModuleDescription description = SimpleModule(ModuleFormat::Xm, 8);
    description.samples.push_back(description.samples[0]);
    Bytes b = WriteModule(description);
    // The file ends inside the second instrument's header.
    b.resize(XmLayoutOf(b).instruments[1] + 10);
    return b;
}

// Each value fits a signed 32-bit integer, but their sum, 0xFFFFFFE0, would read as -32.
Bytes XmLoopPastTheLongRange()
{
    Bytes b = Simple(ModuleFormat::Xm);
    const std::size_t header = XmLayoutOf(b).sampleHeaders[0];
    PutU32Le(b, header + 4, 0x7FFFFFF0); // loop start
    PutU32Le(b, header + 8, 0x7FFFFFF0); // loop length
    return b;
}

// Unlike in XmKeyOffAfterUnknownInstrument(), the instrument count stays at 2: the pattern names
// an instrument that exists but is empty.
Bytes XmKeyOffAfterAnInstrumentWithoutSamples()
{
    Bytes b = KeyOffAfterInstrumentTwo();
    // Instrument 2 claims no samples, and a header that spans its sample's
    // header and data, which the loader then skips.
    const XmLayout layout = XmLayoutOf(b);
    const std::size_t instrument = layout.instruments[1];
    // Index 1 is instrument 2's sample because instrument 1 has one. A layout read after the count
    // is zeroed would not list it.
    const std::size_t sample = layout.sampleHeaders[1];
    PutU32Le(b, instrument,
             U32Le(b, instrument) + static_cast<std::uint32_t>(kXmSampleHeaderBytes) + U32Le(b, sample));
    PutU16Le(b, instrument + kXmInstrumentSamples, 0);
    return b;
}

Bytes XmNoteAboveTheKeyboard()
{
    Bytes b = Simple(ModuleFormat::Xm);
    const std::size_t pattern = XmLayoutOf(b).patterns[0];
    const std::size_t header = U32Le(b, pattern);
    const std::size_t oldData = U16Le(b, pattern + kXmPatternDataBytes);
    const std::uint32_t channels = U16Le(b, kXmChannelCount);
    // Row 0: note byte 110 (past the 96 notes and the key-off, 97) with
    // instrument 1 on channel 0; every other cell of the row empty.
    Bytes data = {0x83, 110, 1};
    // 0x80 is a packed cell with no fields after it; 0x83 above announces note and instrument.
    // Four channels take 3 + 3 = 6 bytes.
    for (std::uint32_t c = 1; c < channels; ++c) {
        data.push_back(0x80);
    }
    // Keeps everything up to the end of the pattern header, so its fields have the same offsets as
    // in b. The old data is left out by its old length when the tail is appended.
    Bytes out(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(pattern + header));
    PutU16Le(out, pattern + kXmPatternRows, 1);
    PutU16Le(out, pattern + kXmPatternDataBytes, static_cast<std::uint32_t>(data.size()));
    Append(out, data);
    out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(pattern + header + oldData), b.end());
    return out;
}

// Crosses four choices into 2 * 3 * 3 * 2 = 36 variants, each edited from a fresh copy of one base
// file, so no edit carries over.
std::vector<std::pair<std::string, Bytes>> XmMalformedVariants()
{
    ModuleDescription description = SimpleModule(ModuleFormat::Xm, 8);
    const int c5 = MiddleCNote(ModuleFormat::Xm);
    PatternDescription pattern;
    pattern.rows = 8;
    pattern.events = {{0, 0, c5, 1},       {0, 1, c5 + 7, 0},   {1, 0, c5 + 2, 0},      {1, 1, c5, 1},
                      {2, 0, kNoteOff, 0}, {3, 0, c5, 2},       {3, 1, c5 - 12, 1, 40}, {4, 0, kNoNote, 1},
                      {5, 0, c5 + 12, 1},  {6, 1, kNoteOff, 1}, {7, 0, c5, 0}};
    description.patterns = {pattern};
    description.orders = {0};
    description.samples.push_back(description.samples[0]);
    Bytes base = WriteModule(description);
    // Instrument 2 stays in the file past the count: the module lacks it.
    PutU16Le(base, kXmInstrumentCount, 1);
    constexpr std::size_t kSampleMap = 33;
    constexpr std::size_t kVolumePoints = 225;
    constexpr std::size_t kVolumeType = 233;
    constexpr std::size_t kVibrato = 235;
    std::vector<std::pair<std::string, Bytes>> variants;
    // 0 is the instrument's one sample; 5 lies past it, so the whole keyboard leads to no sample.
    for (int mapped : {0, 5}) {
        for (int points : {-1, 0, 1}) {
            for (int length : {-1, 0, 1}) {
                for (bool loopPastEnd : {false, true}) {
                    Bytes b = base;
                    const XmLayout layout = XmLayoutOf(b);
                    const std::size_t instrument = layout.instruments[0];
                    const std::size_t sample = layout.sampleHeaders[0];
                    for (std::size_t note = 0; note < 96; ++note) {
                        b.at(instrument + kSampleMap + note) = static_cast<std::uint8_t>(mapped);
                    }
                    // Pass 0 edits the volume envelope, pass 1 the panning envelope, whose bytes
                    // lie next to it. A points value of -1 turns both off; 0 and 1 turn them on
                    // with flags 7 and that many nodes.
                    for (std::size_t envelope = 0; envelope < 2; ++envelope) {
                        b.at(instrument + kVolumePoints + envelope) =
                            static_cast<std::uint8_t>(points < 0 ? 0 : points);
                        b.at(instrument + kVolumeType + envelope) =
                            points < 0 ? 0 : 1 | 2 | 4; // on, sustain, loop
                    }
                    b.at(instrument + kVibrato) = 1;      // square
                    b.at(instrument + kVibrato + 2) = 8;  // depth
                    b.at(instrument + kVibrato + 3) = 20; // rate
                    // -1 keeps the written length and loop. Otherwise only the field changes; the
                    // old data stays in the file.
                    if (length >= 0) {
                        b.at(sample + kXmSampleType) &= static_cast<std::uint8_t>(~kXmLoopTypes);
                        PutU32Le(b, sample, static_cast<std::uint32_t>(length));
                    }
                    if (loopPastEnd) {
                        b.at(sample + kXmSampleType) |= 1;
                        // Reads the length as just edited, so this must follow the block above.
                        // Length 1 gives start 0 and loop length 101.
                        PutU32Le(b, sample + 4, U32Le(b, sample) / 2);
                        PutU32Le(b, sample + 8, U32Le(b, sample) + 100);
                    }
                    // A minus sign belongs to the number: "points-1" is -1, "points1" is 1.
                    variants.emplace_back("xm-map" + std::to_string(mapped) + "-points" +
                                              std::to_string(points) + "-length" + std::to_string(length) +
                                              (loopPastEnd ? "-loop-past-end" : ""),
                                          std::move(b));
                }
            }
        }
    }
    return variants;
}

} // namespace module_writer::hostile
