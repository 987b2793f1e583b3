#include "hostile_xm.h"

namespace module_writer::hostile {

namespace {

constexpr std::size_t kXmHeaderSizeField = 60;
constexpr std::size_t kXmPatternCount = 70;
constexpr std::size_t kXmInstrumentCount = 72;
constexpr std::size_t kXmPatternRows = 5;
constexpr std::size_t kXmPatternDataBytes = 7;
constexpr std::size_t kXmInstrumentSamples = 27;
constexpr std::size_t kXmSampleHeaderBytes = 40;
constexpr std::size_t kXmSampleType = 14;
constexpr std::uint8_t kXmLoopTypes = 3;

struct XmLayout {
    std::vector<std::size_t> patterns;      // pattern headers
    std::vector<std::size_t> instruments;   // instrument headers
    std::vector<std::size_t> sampleHeaders; // all instruments' samples, in order
};

XmLayout XmLayoutOf(const Bytes& b)
{
    XmLayout layout;
    std::size_t at = kXmHeaderSizeField + U32Le(b, kXmHeaderSizeField);
    for (std::uint32_t p = 0; p < U16Le(b, kXmPatternCount); ++p) {
        layout.patterns.push_back(at);
        at += U32Le(b, at) + U16Le(b, at + kXmPatternDataBytes);
    }
    for (std::uint32_t i = 0; i < U16Le(b, kXmInstrumentCount); ++i) {
        layout.instruments.push_back(at);
        const std::uint32_t samples = U16Le(b, at + kXmInstrumentSamples);
        at += U32Le(b, at);
        std::size_t dataBytes = 0;
        for (std::uint32_t s = 0; s < samples; ++s) {
            layout.sampleHeaders.push_back(at);
            dataBytes += U32Le(b, at);
            at += kXmSampleHeaderBytes;
        }
        at += dataBytes;
    }
    return layout;
}

} // namespace

Bytes XmKeyOffAfterUnknownInstrument()
{
    ModuleDescription description = SimpleModule(ModuleFormat::Xm, 8);
    description.samples.push_back(description.samples[0]);
    PatternDescription pattern;
    pattern.rows = 8;
    pattern.events.push_back({0, 0, MiddleCNote(ModuleFormat::Xm), 1});
    pattern.events.push_back({1, 0, kNoNote, 2});
    pattern.events.push_back({2, 0, kNoteOff, 0});
    description.patterns = {pattern};
    description.orders = {0};
    Bytes b = WriteModule(description);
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
    pattern.events.push_back({3, description.channels - 1, MiddleCNote(ModuleFormat::Xm), 1});
    description.patterns = {pattern};
    description.orders = {0};
    const Bytes b = WriteModule(description);
    const std::size_t header = XmLayoutOf(b).patterns[0];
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
        const std::uint32_t dataBytes = U16Le(b, *header + kXmPatternDataBytes);
        b = Erase(b, *header + U32Le(b, *header), dataBytes);
        PutU16Le(b, *header + kXmPatternRows, 0);
        PutU16Le(b, *header + kXmPatternDataBytes, 0);
    }
    return b;
}

Bytes XmSampleLengthHuge()
{
    Bytes b = Simple(ModuleFormat::Xm);
    const std::size_t header = XmLayoutOf(b).sampleHeaders[0];
    b.at(header + kXmSampleType) &= static_cast<std::uint8_t>(~kXmLoopTypes);
    PutU32Le(b, header, kHugeFrames); // bytes, for an 8-bit sample
    return b;
}

Bytes XmInstrumentHeaderShort()
{
    Bytes b = Simple(ModuleFormat::Xm);
    const std::size_t instrument = XmLayoutOf(b).instruments[0];
    constexpr std::size_t kFieldBytes = 243; // all that DUMB reads of an instrument with samples
    b = Erase(b, instrument + kFieldBytes, U32Le(b, instrument) - kFieldBytes);
    PutU32Le(b, instrument, 40); // a size below the fields, as some writers give
    return b;
}

Bytes XmInstrumentHeaderSize(std::uint32_t size)
{
    Bytes b = Simple(ModuleFormat::Xm);
    PutU32Le(b, XmLayoutOf(b).instruments[0], size);
    return b;
}

Bytes XmLoadFailsAfterASample()
{
    ModuleDescription description = SimpleModule(ModuleFormat::Xm, 8);
    description.samples.push_back(description.samples[0]);
    Bytes b = WriteModule(description);
    // The file ends inside the second instrument's header.
    b.resize(XmLayoutOf(b).instruments[1] + 10);
    return b;
}

Bytes XmLoopPastTheLongRange()
{
    Bytes b = Simple(ModuleFormat::Xm);
    const std::size_t header = XmLayoutOf(b).sampleHeaders[0];
    PutU32Le(b, header + 4, 0x7FFFFFF0); // loop start
    PutU32Le(b, header + 8, 0x7FFFFFF0); // loop length
    return b;
}

} // namespace module_writer::hostile
