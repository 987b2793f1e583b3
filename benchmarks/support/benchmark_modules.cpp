/*
 * Describes a fixed set of synthetic modules and writes them to a folder. BusyModule fills a
 * single pattern with notes on every channel and repeats it through the order list to approach the
 * wanted duration. WriteBenchmarkModules passes each description to the module writer and returns
 * the names with the paths it gave.
 */
#include "benchmark_modules.h"

#include "module_writer.h"

namespace {

// At 0.12 seconds a row, one pattern lasts 7.68 seconds.
constexpr int kRowsPerPattern = 64;
// Speed 6 at tempo 125.
constexpr double kSecondsPerRow = 6 * 2.5 / 125;

// Each channel has a looped sample of its own and strikes a new note every
// eight rows, a step apart from its neighbours: the mixer does its full work.
module_writer::ModuleDescription BusyModule(module_writer::ModuleFormat format, int channels, int seconds)
{
    using namespace module_writer;
    ModuleDescription description;
    description.format = format;
    description.title = "busy";
    description.channels = channels;
    // Starting from an empty list puts each channel's sample at the channel's own index, which the
    // instrument number channel + 1 below relies on.
    description.samples.clear();
    const Waveform waveforms[] = {Waveform::Square, Waveform::Sine, Waveform::Saw, Waveform::Noise};
    for (int channel = 0; channel < channels; ++channel) {
        SampleDescription sample;
        sample.waveform = waveforms[channel % 4];
        sample.lengthFrames = 512;
        sample.loopStart = 0;
        sample.loopEnd = sample.lengthFrames;
        sample.volume = 40;
        description.samples.push_back(sample);
    }
    PatternDescription pattern;
    pattern.rows = kRowsPerPattern;
    for (int row = 0; row < kRowsPerPattern; row += 8) {
        for (int channel = 0; channel < channels; ++channel) {
            NoteEvent note;
            note.row = row;
            note.channel = channel;
            // The offset from MiddleCNote stays between -12 and +11: row 16 on channel 2 gives (2
            // + 6) % 24 - 12 = -4.
            note.note = MiddleCNote(format) - 12 + (row / 8 + 3 * channel) % 24;
            note.instrument = channel + 1;
            pattern.events.push_back(note);
        }
    }
    description.patterns.push_back(pattern);
    // Rounds to the nearest whole pattern, so durations are approximate: 120 seconds gives 15.625,
    // hence 16 orders (122.88 seconds), and 600 gives 78.125, hence 78 (599.04 seconds).
    const int orders = static_cast<int>(seconds / (kSecondsPerRow * kRowsPerPattern) + 0.5);
    // Each order is 0, the index of the only pattern.
    description.orders.assign(static_cast<size_t>(orders), 0);
    return description;
}

} // namespace

std::vector<BenchmarkModuleDescription> BenchmarkModuleDescriptions()
{
    using module_writer::ModuleFormat;
    struct Wanted {
        ModuleFormat format;
        int channels;
        int seconds;
        const char* name;
    };
    const Wanted wanted[] = {
        {ModuleFormat::It, 8, 120, "busy-2min.it"},   {ModuleFormat::Xm, 8, 120, "busy-2min.xm"},
        {ModuleFormat::S3m, 8, 120, "busy-2min.s3m"}, {ModuleFormat::Mod, 4, 120, "busy-2min.mod"},
        {ModuleFormat::It, 16, 600, "busy-10min.it"},
    };
    std::vector<BenchmarkModuleDescription> descriptions;
    for (const Wanted& module : wanted) {
        descriptions.push_back({module.name, BusyModule(module.format, module.channels, module.seconds)});
    }
    return descriptions;
}

std::vector<BenchmarkModule> WriteBenchmarkModules(const std::string& folder)
{
    std::vector<BenchmarkModule> modules;
    for (const BenchmarkModuleDescription& module : BenchmarkModuleDescriptions()) {
        modules.push_back({module.name, module_writer::WriteModuleFile(module.description, folder, module.name)});
    }
    return modules;
}
