/*
 * Pairs the names of damaged modules with a format, a recorded outcome and a function that makes
 * the bytes, and hands them out all at once or singly by name. The table holds recipes: bytes come
 * into being when a request runs a row's function, so nothing is cached and a second request
 * builds afresh. Two more functions stand outside the table. One gathers the IT and XM variant
 * families, which carry no outcome; the other describes a longer IT module with compressed samples
 * and leaves the writing to its caller.
 */
#include "hostile_modules.h"

#include "hostile_edits.h"
#include "hostile_it.h"
#include "hostile_mod.h"
#include "hostile_s3m.h"
#include "hostile_xm.h"

#include <functional>
#include <stdexcept>

namespace module_writer {

namespace hostile {
namespace {

// One row of the table in Cases(). Names must differ, since a lookup stops at the first match and
// a second row of the same name could be reached through HostileModules() alone.
struct Case {
    const char* name;
    ModuleFormat format;
    // Travels with the bytes to the caller, who has to compare it with what happens; nothing here
    // loads a module to check it.
    HostileOutcome outcome;
    // Takes both kinds of row: a plain function such as ModFlt8, and a lambda that fixes the
    // arguments of one, as in ItWithSampleRate(0).
    std::function<Bytes()> make;
};

// Returns a reference to a function-local static, built on the first call and shared by later
// ones. The order of its rows is the order in which HostileModules() returns the modules.
const std::vector<Case>& Cases()
{
    using F = ModuleFormat;
    constexpr HostileOutcome kRefused = HostileOutcome::Refused;
    constexpr HostileOutcome kPlays = HostileOutcome::Plays;
    static const std::vector<Case> cases = {
        {"it-envelope-200-nodes", F::It, kPlays, ItEnvelopeNodes},
        {"mod-flt8", F::Mod, kPlays, ModFlt8},
        {"xm-key-off-after-unknown-instrument", F::Xm, kPlays, XmKeyOffAfterUnknownInstrument},
        {"it-tempo-0", F::It, kPlays, [] { return WithTempo(F::It, kItTempo, 0, false); }},
        {"s3m-tempo-0", F::S3m, kPlays, [] { return WithTempo(F::S3m, kS3mTempo, 0, false); }},
        {"xm-bpm-256", F::Xm, kPlays, [] { return WithTempo(F::Xm, kXmTempo, 256, true); }},
        {"xm-bpm-512", F::Xm, kPlays, [] { return WithTempo(F::Xm, kXmTempo, 512, true); }},
        {"it-sample-rate-0", F::It, kPlays, [] { return ItWithSampleRate(0); }},
        {"it-sample-rate-huge", F::It, kPlays, [] { return ItWithSampleRate(0x7FFFFFFF); }},
        {"it-sample-rate-negative", F::It, kPlays, [] { return ItWithSampleRate(0x80000000); }},
        {"s3m-sample-rate-0", F::S3m, kPlays, [] { return S3mWithSampleRate(0); }},
        {"it-compressed-stereo-8-bit", F::It, kPlays, [] { return ItCompressedStereo(false); }},
        {"it-compressed-stereo-16-bit", F::It, kPlays, [] { return ItCompressedStereo(true); }},
        {"it-two-events-on-one-channel", F::It, kPlays, ItTwoEventsOnOneChannel},
        {"s3m-stereo-16-bit-length-2e30", F::S3m, kRefused, [] { return S3mStereo16Length(0x40000000); }},
        {"it-pattern-entry-cut-off", F::It, kPlays, ItPatternEntryCutOff},
        {"xm-pattern-entry-cut-off", F::Xm, kRefused, XmPatternEntryCutOff},
        {"it-midi-macro-of-32-z", F::It, kPlays, ItMidiMacroOfZs},
        {"it-midi-flags-disagree", F::It, kPlays, ItMidiFlagsDisagree},
        {"it-old-format-instrument", F::It, kPlays, ItOldFormatInstrument},
        {"it-patterns-without-rows", F::It, kPlays, ItPatternsWithoutRows},
        {"xm-patterns-without-rows", F::Xm, kPlays, XmPatternsWithoutRows},
        {"it-sample-length-2e29", F::It, kRefused, [] { return ItSampleLengthHuge(false); }},
        {"it-compressed-sample-length-2e29", F::It, kPlays, [] { return ItSampleLengthHuge(true); }},
        {"xm-sample-length-2e29", F::Xm, kRefused, XmSampleLengthHuge},
        {"s3m-sample-length-2e29", F::S3m, kRefused, S3mSampleLengthHuge},
        {"mod-sample-length-past-the-file", F::Mod, kRefused, ModSampleLengthLongest},
        {"it-compressed-block-runs-dry", F::It, kPlays, ItCompressedBlockRunsDry},
        {"it-compressed-width-0", F::It, kPlays, ItCompressedWidthZero},
        {"xm-instrument-header-short", F::Xm, kPlays, XmInstrumentHeaderShort},
        // What is left to skip of this header passes 2^31 bytes: a negative count.
        {"xm-instrument-header-size-2e31", F::Xm, kRefused,
         [] { return XmInstrumentHeaderSize(0x80000100); }},
        // Found by the fuzzer.
        {"it-offsets-far-apart", F::It, kRefused, ItOffsetsFarApart},
        {"xm-load-fails-after-a-sample", F::Xm, kRefused, XmLoadFailsAfterASample},
        {"xm-loop-past-the-long-range", F::Xm, kPlays, XmLoopPastTheLongRange},
        {"it-hard-panned-16-bit-full-scale", F::It, kPlays, ItHardPannedFullScale},
        {"xm-instrument-header-skips-past-2e31", F::Xm, kRefused,
         [] { return XmInstrumentHeaderSize(243 + 0x7FFFFFF0u); }},
        {"it-short-loop-at-the-largest-step", F::It, kPlays, ItShortLoopAtTheLargestStep},
        {"it-short-ping-pong-loops-at-tempo-1", F::It, kPlays, ItShortPingPongLoopsAtTempo1},
        {"it-stereo-sample-at-the-largest-step-aliasing", F::It, kPlays,
         [] { return ItStereoSampleAtTheLargestStep(0); }},
        {"it-stereo-sample-at-the-largest-step-linear", F::It, kPlays,
         [] { return ItStereoSampleAtTheLargestStep(1); }},
        {"it-stereo-sample-at-the-largest-step-cubic", F::It, kPlays,
         [] { return ItStereoSampleAtTheLargestStep(2); }},
        {"it-ends-in-midi-macros-before-the-largest-offset", F::It, kRefused,
         ItEndsInMidiMacrosBeforeTheLargestOffset},
        {"it-key-off-while-a-sustain-loop-plays-backwards", F::It, kPlays,
         ItKeyOffWhileASustainLoopPlaysBackwards},
        // Found by a stress run.
        {"it-sample-rate-1-long-sample-cubic", F::It, kPlays,
         [] { return ItLongSampleAtTheSmallestStep(1, false, 2); }},
        {"it-sample-rate-1-long-sample-aliasing", F::It, kPlays,
         [] { return ItLongSampleAtTheSmallestStep(1, false, 0); }},
        {"it-sample-rate-2e32-minus-1-long-sample-linear", F::It, kPlays,
         [] { return ItLongSampleAtTheSmallestStep(0xFFFFFFFF, false, 1); }},
        {"it-sample-rate-1-long-16-bit-sample-linear", F::It, kPlays,
         [] { return ItLongSampleAtTheSmallestStep(1, true, 1); }},
        // Found by MemorySanitizer: a voice mixed from the background with
        // fields nobody set.
        {"it-two-notes-in-one-row-continue", F::It, kPlays, [] { return ItTwoNotesInOneRow(1); }},
        {"it-two-notes-in-one-row-note-off", F::It, kPlays, [] { return ItTwoNotesInOneRow(2); }},
        {"it-two-notes-in-one-row-fade", F::It, kPlays, [] { return ItTwoNotesInOneRow(3); }},
        // Found by MemorySanitizer while fuzzing: instrument fields the XM
        // loader never set.
        {"xm-key-off-after-an-instrument-without-samples", F::Xm, kPlays,
         XmKeyOffAfterAnInstrumentWithoutSamples},
        {"xm-note-above-the-keyboard", F::Xm, kPlays, XmNoteAboveTheKeyboard},
    };
    return cases;
}

} // namespace
} // namespace hostile

// Runs every row's make, so all the modules are in memory together; HostileModuleNamed() is the
// cheaper way to one. An exception from a single make ends the call with no list.
std::vector<HostileModule> HostileModules()
{
    std::vector<HostileModule> modules;
    for (const hostile::Case& c : hostile::Cases()) {
        modules.push_back({c.name, c.format, c.outcome, c.make()});
    }
    return modules;
}

// Walks the rows in order and builds the match alone. An unknown name ends in
// std::invalid_argument, not in an empty module.
HostileModule HostileModuleNamed(const std::string& name)
{
    for (const hostile::Case& c : hostile::Cases()) {
        // Compares characters, not pointers, so the match is exact and case-sensitive.
        if (name == c.name) {
            return {c.name, c.format, c.outcome, c.make()};
        }
    }
    throw std::invalid_argument("no hostile module named " + name);
}

// Fills the given time with a note on each channel every eighth row, cycling through eight
// compressed samples. Zero seconds still gives one row.
ModuleDescription CompressedItModule(int channels, double seconds)
{
    constexpr int kSpeed = 6;
    constexpr int kTempo = 125;
    constexpr int kRowsPerPattern = 64;
    const Waveform waveforms[] = {Waveform::Square, Waveform::Sine, Waveform::Saw, Waveform::Noise};

    ModuleDescription description;
    description.format = ModuleFormat::It;
    description.title = "Compressed";
    description.channels = channels;
    description.speed = kSpeed;
    description.tempo = kTempo;
    // Drops whatever samples a new description starts with, so that instruments 1 to 8 name the
    // samples pushed below.
    description.samples.clear();
    // The waveform follows s % 4 and the width s % 2, so square and saw come out 8-bit, sine and
    // noise 16-bit. Samples 4 to 7 repeat the first four at greater lengths: s = 1 is a sine of
    // 23000 frames, s = 5 one of 35000.
    for (int s = 0; s < 8; ++s) {
        SampleDescription sample;
        sample.waveform = waveforms[s % 4];
        sample.sixteenBit = s % 2 == 1;
        sample.itCompressed = true;
        sample.lengthFrames = 20000 + 3000 * s; // long, so that two loads decompress at once
        sample.loopStart = 0;
        sample.loopEnd = sample.lengthFrames;
        description.samples.push_back(sample);
    }
    // A tick lasts 2.5 / tempo seconds, so a row takes 6 * 2.5 / 125 = 0.12 s. Ten seconds are
    // 83.3 rows, cut to 83; the added one makes 84 and covers the rest.
    const int rows = static_cast<int>(seconds / (kSpeed * 2.5 / kTempo)) + 1;
    for (int first = 0; first < rows; first += kRowsPerPattern) {
        PatternDescription pattern;
        // The last pattern takes what is left: 84 rows become one pattern of 64 and one of 20.
        pattern.rows = rows - first < kRowsPerPattern ? rows - first : kRowsPerPattern;
        for (int row = 0; row < pattern.rows; row += 8) {
            for (int channel = 0; channel < channels; ++channel) {
                NoteEvent event;
                event.row = row;
                event.channel = channel;
                // (first + row) / 8 counts note rows across patterns, so the sequence runs on over
                // a pattern's end. Channel 1 at row 8 of the second pattern is at step 9: note 48
                // + 14 = 62, instrument 1 + 10 % 8 = 3. Notes stay within 48 to 71.
                event.note = 48 + (channel * 5 + (first + row) / 8) % 24;
                event.instrument = 1 + (channel + (first + row) / 8) % 8;
                pattern.events.push_back(event);
            }
        }
        // The size before the push is the index this pattern is about to get, so the order must be
        // added first.
        description.orders.push_back(static_cast<int>(description.patterns.size()));
        description.patterns.push_back(pattern);
    }
    return description;
}

std::vector<MalformedVariant> MalformedVariants()
{
    std::vector<MalformedVariant> variants;
    // The returned vector lives until the loop ends, and the non-const reference lets the bytes be
    // moved out of it instead of copied.
    for (auto& [name, bytes] : hostile::ItMalformedVariants()) {
        variants.push_back({name, ModuleFormat::It, std::move(bytes)});
    }
    for (auto& [name, bytes] : hostile::XmMalformedVariants()) {
        variants.push_back({name, ModuleFormat::Xm, std::move(bytes)});
    }
    return variants;
}

} // namespace module_writer
