// tralmo_make_demo OUT.it: writes the project's demo tune, a short Impulse
// Tracker module with a song message, made note by note with our module
// writer. Built for the machine that builds the project, so that the build
// can write the tune without Windows.
#include "module_writer.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <vector>

namespace {

using module_writer::ModuleDescription;
using module_writer::NoteEvent;
using module_writer::PatternDescription;
using module_writer::SampleDescription;
using module_writer::Waveform;

constexpr int kRest = -3; // a melody step that silences the lead
constexpr int kHold = -4; // a melody step that lets the lead ring on

enum Channel { Lead = 0, Bass = 1, Third = 2, Fifth = 3, Hat = 4 };
enum Instrument { LeadSine = 1, BassSquare = 2, PadSaw = 3, HatNoise = 4 };

// One chord lasts 16 rows: eight lead steps of two rows each over a root and a pad.
struct Bar {
    int root;
    int third;
    int fifth;
    int lead[8];
};

SampleDescription LoopedSample(const char* name, Waveform waveform, int volume)
{
    SampleDescription sample;
    sample.name = name;
    sample.waveform = waveform;
    sample.volume = volume;
    sample.lengthFrames = 256;
    sample.loopStart = 0;
    sample.loopEnd = 256;
    return sample;
}

void AddBar(PatternDescription& pattern, int firstRow, const Bar& bar, bool lastBar)
{
    std::vector<NoteEvent>& events = pattern.events;
    for (int step = 0; step < 8; ++step) {
        const int row = firstRow + 2 * step;
        const int note = bar.lead[step];
        if (note == kRest) {
            events.push_back({row, Lead, module_writer::kNoNote, 0, 0});
        } else if (note != kHold) {
            events.push_back({row, Lead, note, LeadSine, 48});
        }
        if (step % 2 == 0) {
            events.push_back({row, Hat, 60, HatNoise, step == 0 ? 24 : 14});
        }
    }
    events.push_back({firstRow, Bass, bar.root, BassSquare, 40});
    events.push_back({firstRow + 8, Bass, bar.root, BassSquare, 32});
    events.push_back({firstRow, Third, bar.third, PadSaw, 18});
    events.push_back({firstRow, Fifth, bar.fifth, PadSaw, 18});
    if (lastBar) {
        // Fade the whole band on the last rows, so the loop back is silent.
        for (int channel : {Lead, Bass, Third, Fifth}) {
            events.push_back({firstRow + 15, channel, module_writer::kNoNote, 0, 0});
        }
    }
}

PatternDescription Verse(const std::vector<Bar>& bars, bool endsSong)
{
    PatternDescription pattern;
    pattern.rows = 64;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        AddBar(pattern, static_cast<int>(i) * 16, bars[i], endsSong && i + 1 == bars.size());
    }
    return pattern;
}

ModuleDescription DemoTune()
{
    ModuleDescription description;
    description.format = module_writer::ModuleFormat::It;
    description.title = "Tralmo Demo";
    description.channels = 5;
    description.speed = 6;
    description.tempo = 132;

    SampleDescription hat;
    hat.name = "hat";
    hat.waveform = Waveform::Noise;
    hat.lengthFrames = 700;
    hat.volume = 40;
    description.samples = {LoopedSample("lead", Waveform::Sine, 64),
                           LoopedSample("bass", Waveform::Square, 48), LoopedSample("pad", Waveform::Saw, 40),
                           hat};

    // IT notes: 60 is middle C. C major, A minor, F major, G major.
    const std::vector<Bar> first = {
        {48, 64, 67, {64, 67, 72, 67, 64, 67, 72, 74}},
        {45, 60, 64, {72, 69, 64, 69, 72, 76, 72, 69}},
        {41, 69, 72, {65, 69, 72, 69, 65, 69, 72, 77}},
        {43, 71, 74, {74, 71, 67, 71, 74, 79, 74, 71}},
    };
    const std::vector<Bar> second = {
        {48, 64, 67, {72, kHold, 71, 72, 74, kHold, 72, 67}},
        {45, 60, 64, {69, kHold, 67, 69, 72, kHold, 69, 64}},
        {41, 69, 72, {65, kHold, 67, 69, 72, kHold, 74, 72}},
        {43, 71, 74, {71, kHold, 72, 74, 67, kRest, 71, kRest}},
    };
    const std::vector<Bar> ending = {
        {48, 64, 67, {64, 67, 72, 67, 64, 67, 72, 74}},
        {45, 60, 64, {72, 69, 64, 69, 72, 76, 72, 69}},
        {43, 71, 74, {74, 71, 67, 71, 74, 77, 74, 71}},
        {48, 64, 67, {72, kHold, kHold, kHold, kHold, kHold, kHold, kRest}},
    };
    description.patterns = {Verse(first, false), Verse(second, false), Verse(ending, true)};
    description.orders = {0, 1, 0, 2};
    description.songMessage = "Tralmo Demo\r"
                              "\r"
                              "A little tune in C, written note by note\r"
                              "by the Tralmo project's own module writer.\r"
                              "\r"
                              "Played by the Tralmo Source Filter through DirectShow.\r";
    return description;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tralmo_make_demo OUT.it\n");
        return 1;
    }
    try {
        const std::vector<std::uint8_t> bytes = module_writer::WriteModule(DemoTune());
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "tralmo_make_demo: cannot write %s\n", argv[1]);
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tralmo_make_demo: %s\n", error.what());
        return 1;
    }
    return 0;
}
