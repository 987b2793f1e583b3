// Loading measures a module's length from the song's flow and makes the
// seeking checkpoints as they are needed; this program holds that to DUMB's
// full silent run, which measures the length and makes every checkpoint at
// once. For every module named (files, or folders searched throughout) and
// for the streaming benchmark's modules, which it writes into <scratch>:
// the same length, loops and all, from the load, from the measurement with
// a keep-going callback, and from the full run; and the same PCM after a
// start at several positions, from checkpoints made by the starts
// themselves, by the making thread's calls, and by the full run.
//
//   length_sameness <scratch> [MODULE|FOLDER ...]
//
// Prints each difference and the counts; exits 1 when there is one.
#include "native_modules.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr long kSecondModule = 65536;
constexpr int kChannels = 2;
constexpr long kFramesCompared = 4096;

int KeepGoing(void*)
{
    return 1;
}

// The starts compared: the song's start, a minute on, its middle, near its end.
std::vector<long> StartsModule(long lengthModule)
{
    const long candidates[] = {0, 60 * kSecondModule, lengthModule / 2, lengthModule - 3 * kSecondModule};
    std::set<long> starts;
    for (long start : candidates) {
        if (start >= 0 && start < lengthModule) {
            starts.insert(start);
        }
    }
    return std::vector<long>(starts.begin(), starts.end());
}

// 16-bit stereo at 44100 Hz from `startModule`, ending at the first loop as
// the playback core's renderers do.
std::vector<std::int16_t> RenderFrom(DUH* duh, long startModule)
{
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(kFramesCompared * kChannels), 0);
    SigrendererHandle renderer(duh_start_sigrenderer(duh, 0, kChannels, startModule));
    if (!renderer) {
        pcm.clear();
        return pcm;
    }
    DUMB_IT_SIGRENDERER* itRenderer = duh_get_it_sigrenderer(renderer.get());
    dumb_it_set_loop_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
    dumb_it_set_xm_speed_zero_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
    const long frames =
        duh_render(renderer.get(), 16, 0, 1.0f, 65536.0f / 44100.0f, kFramesCompared, pcm.data());
    pcm.resize(static_cast<std::size_t>(frames > 0 ? frames * kChannels : 0));
    return pcm;
}

std::vector<std::vector<std::int16_t>> RenderStarts(DUH* duh, const std::vector<long>& starts)
{
    std::vector<std::vector<std::int16_t>> pcm;
    for (long start : starts) {
        pcm.push_back(RenderFrom(duh, start));
    }
    return pcm;
}

struct Counts {
    int files = 0;
    int modules = 0;
    int starts = 0;
    int differences = 0;
};

void Compare(const std::string& path, Counts& counts)
{
    ++counts.files;
    const std::vector<char> bytes = ReadFileBytes(path);
    DuhHandle duh = ReadModule(bytes, false);
    DUMB_IT_SIGDATA* sigdata = duh_get_it_sigdata(duh.get());
    if (sigdata == nullptr) {
        return;
    }
    ++counts.modules;

    // The full silent run: the length, and every checkpoint made at once.
    const long fullLength = dumb_it_build_checkpoints(sigdata);
    const std::vector<long> starts = StartsModule(fullLength);
    const auto fullPcm = RenderStarts(duh.get(), starts);
    counts.starts += static_cast<int>(starts.size());

    dumb_it_do_initial_runthrough(duh.get());
    const long loadLength = duh_get_length(duh.get());
    // A checkpoint begun as the making thread begins one, and ended after
    // the starts have made it (or not) meanwhile.
    DUMB_IT_NEXT_CHECKPOINT* pending = dumb_it_begin_next_checkpoint(sigdata);
    const auto startsPcm = RenderStarts(duh.get(), starts);
    dumb_it_render_next_checkpoint(pending);
    dumb_it_end_next_checkpoint(sigdata, pending);
    while (dumb_it_build_next_checkpoint(sigdata) != 0) {
    }
    const auto madePcm = RenderStarts(duh.get(), starts);
    const long boundedLength = dumb_it_measure_length(sigdata, &KeepGoing, nullptr);

    if (loadLength != fullLength || boundedLength != fullLength) {
        ++counts.differences;
        std::printf("%s: length %ld after a full run, %ld on loading, %ld measured with a callback\n",
                    path.c_str(), fullLength, loadLength, boundedLength);
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (startsPcm[i] != fullPcm[i] || madePcm[i] != fullPcm[i]) {
            ++counts.differences;
            std::printf(
                "%s: PCM from %ld differs (checkpoints made by the starts: %s, by the making call: %s)\n",
                path.c_str(), starts[i], startsPcm[i] == fullPcm[i] ? "same" : "different",
                madePcm[i] == fullPcm[i] ? "same" : "different");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: length_sameness <scratch> [MODULE|FOLDER ...]\n");
        return 2;
    }
    dumb_register_stdfiles();
    const std::vector<std::string> files = ModuleFilesNamed(argv[1], argc - 2, argv + 2);
    Counts counts;
    for (const std::string& file : files) {
        Compare(file, counts);
    }
    std::printf("length_sameness: %d files, %d modules, %d starts compared, %d differences\n", counts.files,
                counts.modules, counts.starts, counts.differences);
    dumb_exit();
    return counts.differences == 0 ? 0 : 1;
}
