// Writes the fuzzer's inputs: a seed corpus per format, from the tests'
// module writer, and the malformed modules of the regression cases.
//
//   seed_writer <folder>
//
// makes <folder>/it, xm, s3m and mod (seeds), <folder>/regression and
// <folder>/variants (the malformed variants).
#include "hostile_modules.h"
#include "module_writer.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using module_writer::Effect;
using module_writer::ModuleDescription;
using module_writer::ModuleFormat;
using module_writer::NoteEvent;
using module_writer::PatternDescription;
using module_writer::SampleDescription;
using module_writer::Waveform;

// The seeds of a format go in a folder named as its extension, without the dot.
const char* FolderOf(ModuleFormat format)
{
    return module_writer::ExtensionOf(format) + 1;
}

bool IsMod(ModuleFormat format)
{
    return format == ModuleFormat::Mod;
}

// Several samples of every kind the format holds: waveforms, 8 and 16 bits,
// looped or not, compressed for IT.
std::vector<SampleDescription> SampleSet(ModuleFormat format)
{
    std::vector<SampleDescription> samples;
    const Waveform waveforms[] = {Waveform::Square, Waveform::Sine, Waveform::Saw, Waveform::Noise};
    for (int s = 0; s < 4; ++s) {
        SampleDescription sample;
        sample.waveform = waveforms[s];
        sample.lengthFrames = 96 + 64 * s;
        sample.sixteenBit = !IsMod(format) && s % 2 == 1;
        sample.itCompressed = format == ModuleFormat::It && s >= 2;
        if (s != 3) {
            sample.loopStart = IsMod(format) ? 32 : 16 * s;
            sample.loopEnd = sample.lengthFrames;
        }
        sample.c5Rate = IsMod(format) ? 8363 : 8363 + 2000 * s;
        sample.volume = 64 - 8 * s;
        samples.push_back(sample);
    }
    return samples;
}

// Two short patterns with notes on every channel, note-offs, speed and tempo
// changes, a break and a jump back: the effects the writer knows.
ModuleDescription Busy(ModuleFormat format, bool loops)
{
    ModuleDescription description;
    description.format = format;
    description.channels = 4;
    description.samples = SampleSet(format);
    for (int p = 0; p < 2; ++p) {
        PatternDescription pattern;
        pattern.rows = IsMod(format) || format == ModuleFormat::S3m ? 64 : 16;
        const int lastRow = IsMod(format) || format == ModuleFormat::S3m ? 15 : pattern.rows - 1;
        for (int row = 0; row < lastRow; row += 2) {
            for (int channel = 0; channel < description.channels; ++channel) {
                NoteEvent event;
                event.row = row;
                event.channel = channel;
                event.note =
                    (row + channel) % 7 == 6 ? module_writer::kNoteOff : 36 + (row * 3 + channel * 7) % 48;
                event.instrument = event.note == module_writer::kNoteOff ? 0 : 1 + (row / 2 + channel) % 4;
                if (!IsMod(format)) {
                    event.volume = (row * 9 + channel * 5) % 65;
                }
                if (channel == 3 && row == 4) {
                    event.volume = -1;
                    event.effect = Effect::SetSpeed;
                    event.effectParam = 3 + p;
                } else if (channel == 3 && row == 8) {
                    event.volume = -1;
                    event.effect = Effect::SetTempo;
                    event.effectParam = 150 - 40 * p;
                }
                pattern.events.push_back(event);
            }
        }
        NoteEvent last;
        last.row = lastRow;
        last.channel = 0;
        last.effect = p == 0 ? Effect::PatternBreak : (loops ? Effect::JumpToOrder : Effect::PatternBreak);
        last.effectParam = p == 0 ? 2 : 0;
        pattern.events.push_back(last);
        description.patterns.push_back(pattern);
    }
    description.orders = {0, 1};
    if (format == ModuleFormat::It) {
        description.songMessage = "Seed\rfor the fuzzer";
    }
    return description;
}

std::vector<ModuleDescription> SeedDescriptions(ModuleFormat format)
{
    std::vector<ModuleDescription> descriptions;
    descriptions.push_back(module_writer::SimpleModule(format, 8));
    descriptions.push_back(module_writer::LoopingModule(format, 4, 3, 200));
    descriptions.push_back(Busy(format, false));
    descriptions.push_back(Busy(format, true));
    ModuleDescription wide = module_writer::SimpleModule(format, 4);
    wide.channels = IsMod(format) ? 8 : 16;
    descriptions.push_back(wide);
    if (format == ModuleFormat::Xm || IsMod(format)) {
        ModuleDescription stops = module_writer::SimpleModule(format, 8);
        NoteEvent speedZero;
        speedZero.row = 3;
        speedZero.channel = 1;
        speedZero.effect = Effect::XmSpeedZero;
        stops.patterns[0].events.push_back(speedZero);
        descriptions.push_back(stops);
    }
    return descriptions;
}

// Malformed shapes the fuzzer is to explore near, as seeds of their format:
// long samples at the resampler's smallest step, which a stress run found
// hanging and a few mutations away from which lie more.
const char* const kSeededHostileCases[] = {
    "it-sample-rate-1-long-sample-cubic",
    "it-sample-rate-1-long-sample-aliasing",
    "it-sample-rate-2e32-minus-1-long-sample-linear",
};

void MakeFolder(const std::string& path)
{
    mkdir(path.c_str(), 0755); // an existing folder is fine
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    try {
        MakeFolder(root);
        for (ModuleFormat format :
             {ModuleFormat::It, ModuleFormat::Xm, ModuleFormat::S3m, ModuleFormat::Mod}) {
            const std::string folder = root + "/" + FolderOf(format);
            MakeFolder(folder);
            const std::vector<ModuleDescription> descriptions = SeedDescriptions(format);
            for (std::size_t i = 0; i < descriptions.size(); ++i) {
                module_writer::WriteModuleFile(descriptions[i], folder,
                                               "seed-" + std::to_string(i) +
                                                   module_writer::ExtensionOf(format));
            }
        }
        for (const char* name : kSeededHostileCases) {
            const module_writer::HostileModule module = module_writer::HostileModuleNamed(name);
            module_writer::WriteBytesFile(module.bytes, root + "/" + FolderOf(module.format),
                                          "seed-" + module.name + module_writer::ExtensionOf(module.format));
        }
        const std::string regression = root + "/regression";
        MakeFolder(regression);
        for (const module_writer::HostileModule& module : module_writer::HostileModules()) {
            module_writer::WriteBytesFile(module.bytes, regression,
                                          module.name + module_writer::ExtensionOf(module.format));
        }
        const std::string variants = root + "/variants";
        MakeFolder(variants);
        for (const module_writer::MalformedVariant& variant : module_writer::MalformedVariants()) {
            module_writer::WriteBytesFile(variant.bytes, variants,
                                          variant.name + module_writer::ExtensionOf(variant.format));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "seed_writer: %s\n", e.what());
        return 1;
    }
    return 0;
}
