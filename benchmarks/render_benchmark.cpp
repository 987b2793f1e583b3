// Prints how many frames per second RenderBlock produces for each module
// format and resampling quality, at the default output format (44100 Hz,
// 16-bit stereo, 4096-frame blocks), per second of the rendering thread's
// own processor time, so that other work on the machine moves the figures
// little. A figure to watch, not a test.
//
//   render_benchmark [--pcm-folder FOLDER]
//
// With a folder, the first seconds of each case's PCM are also written there
// (<format>-<quality>.pcm), for comparing the x86 and x64 builds' output.
#include "module_writer.h"
#include "playback_state.h"
#include "temp_folder.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

// Ten minutes of audio: Wine counts thread times in 10 ms ticks.
constexpr std::int64_t kFramesPerRun = 10 * 60 * 44100;
constexpr int kChannels = 4;
constexpr std::size_t kKeptPcmBytes = 10 * 44100 * 4; // ten seconds of 16-bit stereo

// Every channel sounds for the whole run: the mixer does its full work.
module_writer::ModuleDescription BusyModule(module_writer::ModuleFormat format)
{
    module_writer::ModuleDescription description = module_writer::LoopingModule(format, 64);
    description.channels = kChannels;
    for (int channel = 1; channel < kChannels; ++channel) {
        module_writer::NoteEvent note;
        note.channel = channel;
        note.note = module_writer::MiddleCNote(format) + 4 * channel;
        note.instrument = 1;
        note.volume = 48;
        description.patterns.front().events.push_back(note);
    }
    return description;
}

// The processor time this thread has used, in seconds.
double ThreadSeconds()
{
    FILETIME creation, exit, kernel, user;
    GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user);
    const auto hundredNanoseconds = [](const FILETIME& time) {
        return static_cast<double>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 |
                                   time.dwLowDateTime);
    };
    return (hundredNanoseconds(kernel) + hundredNanoseconds(user)) / 1e7;
}

// Renders ten minutes of the module; the first kKeptPcmBytes of it go to keptPcm.
double FramesPerSecond(const std::string& path, std::int32_t quality, std::vector<std::uint8_t>& keptPcm)
{
    // The user's stored settings play no part in the figures.
    FilterSettings settings;
    settings.LoopedPlayback = 1;
    settings.ResamplingQuality = quality;
    PlaybackState state{settings};
    if (!state.LoadModule(path.c_str())) {
        return 0.0;
    }
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(state.SettingsInForce().BufferSize) *
                                     state.BlockAlign());
    RenderedBlock block;
    const double start = ThreadSeconds();
    std::int64_t frames = 0;
    while (frames < kFramesPerRun) {
        const std::int32_t rendered =
            state.RenderBlock(buffer.data(), static_cast<std::int32_t>(buffer.size()), block);
        if (rendered == 0) {
            break;
        }
        frames += rendered;
        if (keptPcm.size() < kKeptPcmBytes) {
            const std::size_t renderedBytes = static_cast<std::size_t>(rendered) * state.BlockAlign();
            const std::size_t keptBytes = std::min(renderedBytes, kKeptPcmBytes - keptPcm.size());
            keptPcm.insert(keptPcm.end(), buffer.begin(),
                           buffer.begin() + static_cast<std::ptrdiff_t>(keptBytes));
        }
    }
    const double elapsedSeconds = ThreadSeconds() - start;
    return elapsedSeconds > 0 ? frames / elapsedSeconds : 0.0;
}

void WritePcm(const std::string& path, const std::vector<std::uint8_t>& pcm)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string pcmFolder;
    if (argc == 3 && std::strcmp(argv[1], "--pcm-folder") == 0) {
        pcmFolder = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: render_benchmark [--pcm-folder FOLDER]\n");
        return 2;
    }
    try {
        fixtures::TempFolder folder;
        const module_writer::ModuleFormat formats[] = {
            module_writer::ModuleFormat::It, module_writer::ModuleFormat::Xm,
            module_writer::ModuleFormat::S3m, module_writer::ModuleFormat::Mod};
        const char* const qualities[] = {"none", "linear", "cubic"};
        std::printf("format  quality  frames/s  (x real time at 44100 Hz)\n");
        for (const module_writer::ModuleFormat format : formats) {
            const std::string path = module_writer::WriteModuleFile(
                BusyModule(format), folder.Path(), std::string("busy") + module_writer::ExtensionOf(format));
            for (std::int32_t quality = 0; quality <= 2; ++quality) {
                std::vector<std::uint8_t> keptPcm;
                keptPcm.reserve(kKeptPcmBytes);
                const double rate = FramesPerSecond(path, quality, keptPcm);
                if (!pcmFolder.empty()) {
                    WritePcm(pcmFolder + "\\" + (module_writer::ExtensionOf(format) + 1) + "-" +
                                 qualities[quality] + ".pcm",
                             keptPcm);
                }
                std::printf("%-6s  %-7s  %9.0f  (%.0f)\n", module_writer::ExtensionOf(format),
                            qualities[quality], rate, rate / 44100);
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "render_benchmark: %s\n", error.what());
        return 1;
    }
    return 0;
}
