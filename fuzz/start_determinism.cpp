// The same start gives the same sound: for every module named (files, or
// folders searched throughout), the PCM after a start at each of several
// positions must not depend on what was rendered before it in the same
// process, nor on who made the seeking checkpoints. Each module is loaded
// afresh for each of these runs:
//   - the starts in order, their checkpoints made by the starts;
//   - the starts in reverse order, likewise;
//   - every checkpoint made first in the making thread's three steps, then
//     the starts with the song's start last;
//   - the starts in order on a module loaded quickly, whose checkpoints the
//     full silent run made (dumb_it_build_checkpoints).
// Each start renders a little of the song with each of the three resampling
// qualities in turn, at three rates and with a low voice limit in between,
// so that a voice's every field reaches the mixer. Built with
// MemorySanitizer (scripts/fuzz.sh --memory), the same runs report any read
// of memory DUMB did not write; built natively (scripts/native.sh
// --determinism) they compare in the DLLs' sizes of long and pointers.
//
//   start_determinism MODULE|FOLDER ...
//
// Prints each difference and the counts; exits 1 when there is one. Files
// are listed and read through the C library alone, whose calls the
// sanitizer knows, so that it sees every byte DUMB is given as written.
#include "module_reading.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A path, as a NUL-ended vector (std::string's code lies in the C++
// library, which the sanitizer has not seen).
using Path = std::vector<char>;

Path Joined(const Path& folder, const char* name)
{
    Path path(folder.begin(), folder.end() - 1);
    path.push_back('/');
    path.insert(path.end(), name, name + std::strlen(name) + 1);
    return path;
}

// Every regular file of the path, or under it, sorted by name.
void AddFiles(const Path& path, std::vector<Path>& files)
{
    struct stat info;
    if (stat(path.data(), &info) != 0) {
        return;
    }
    if (S_ISREG(info.st_mode)) {
        files.push_back(path);
        return;
    }
    if (!S_ISDIR(info.st_mode)) {
        return;
    }
    DIR* folder = opendir(path.data());
    if (folder == nullptr) {
        return;
    }
    std::vector<Path> entries;
    while (const dirent* entry = readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            entries.push_back(Joined(path, entry->d_name));
        }
    }
    closedir(folder);
    std::sort(entries.begin(), entries.end(),
              [](const Path& a, const Path& b) { return std::strcmp(a.data(), b.data()) < 0; });
    for (const Path& entry : entries) {
        AddFiles(entry, files);
    }
}

std::vector<char> ReadFileBytes(const Path& path)
{
    std::vector<char> bytes;
    std::FILE* file = std::fopen(path.data(), "rb");
    if (file == nullptr) {
        return bytes;
    }
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    std::fclose(file);
    return bytes;
}

constexpr long kSecondModule = 65536;
constexpr int kChannels = 2;
constexpr long kFramesPerStart = 2048;

using Pcm = std::vector<std::int16_t>;

// The song's start, six points through it and the last second; a module
// longer than four minutes has its starts within its first four.
std::vector<long> StartsModule(long lengthModule)
{
    const long span = std::min(lengthModule, 240 * kSecondModule);
    std::vector<long> starts = {0};
    for (int i = 1; i <= 6; ++i) {
        starts.push_back(span / 7 * i);
    }
    starts.push_back(span - kSecondModule);
    starts.erase(std::remove_if(starts.begin(), starts.end(), [&](long s) { return s < 0 || s >= span; }),
                 starts.end());
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

// Three blocks from `startModule`, one at each resampling quality, 16-bit
// stereo, ending at the first loop as the playback core's renderers do.
Pcm RenderFrom(DUH* duh, long startModule)
{
    Pcm pcm;
    SigrendererHandle renderer(duh_start_sigrenderer(duh, 0, kChannels, startModule));
    if (!renderer) {
        return pcm;
    }
    DUMB_IT_SIGRENDERER* itRenderer = duh_get_it_sigrenderer(renderer.get());
    dumb_it_set_loop_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
    dumb_it_set_xm_speed_zero_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
    const float rates[] = {44100.0f, 22050.0f, 48000.0f};
    for (int quality = 0; quality < 3; ++quality) {
        dumb_resampling_quality = quality;
        dumb_it_max_to_mix = quality == 1 ? 4 : 256;
        Pcm block(static_cast<std::size_t>(kFramesPerStart * kChannels), 0);
        const long frames =
            duh_render(renderer.get(), 16, 0, 1.0f, 65536.0f / rates[quality], kFramesPerStart, block.data());
        if (frames <= 0) {
            break;
        }
        pcm.insert(pcm.end(), block.begin(), block.begin() + frames * kChannels);
    }
    dumb_resampling_quality = 2;
    dumb_it_max_to_mix = 256;
    return pcm;
}

// The PCM after each start (in `starts` order), rendered in the order given.
std::vector<Pcm> RenderInOrder(DUH* duh, const std::vector<long>& starts,
                               const std::vector<std::size_t>& order)
{
    std::vector<Pcm> pcm(starts.size());
    for (std::size_t i : order) {
        pcm[i] = RenderFrom(duh, starts[i]);
    }
    return pcm;
}

struct Run {
    const char* name;
    std::vector<Pcm> pcm;
};

struct Counts {
    int files = 0;
    int modules = 0;
    int starts = 0;
    int differences = 0;
};

void Check(const Path& path, Counts& counts)
{
    ++counts.files;
    const std::vector<char> bytes = ReadFileBytes(path);
    DuhHandle first = ReadModule(bytes, true);
    if (!first) {
        return;
    }
    ++counts.modules;
    const std::vector<long> starts = StartsModule(duh_get_length(first.get()));
    first.reset();
    std::vector<std::size_t> forward(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        forward[i] = i;
    }
    std::vector<std::size_t> backward(forward.rbegin(), forward.rend());
    std::vector<std::size_t> startLast(forward);
    if (!startLast.empty()) {
        std::rotate(startLast.begin(), startLast.begin() + 1, startLast.end());
    }
    counts.starts += static_cast<int>(starts.size());

    std::vector<Run> runs;
    {
        DuhHandle duh = ReadModule(bytes, true);
        runs.push_back(
            {"in order, checkpoints made by the starts", RenderInOrder(duh.get(), starts, forward)});
    }
    {
        DuhHandle duh = ReadModule(bytes, true);
        runs.push_back(
            {"in reverse, checkpoints made by the starts", RenderInOrder(duh.get(), starts, backward)});
    }
    {
        DuhHandle duh = ReadModule(bytes, true);
        DUMB_IT_SIGDATA* sigdata = duh_get_it_sigdata(duh.get());
        for (;;) {
            DUMB_IT_NEXT_CHECKPOINT* next = dumb_it_begin_next_checkpoint(sigdata);
            dumb_it_render_next_checkpoint(next);
            if (dumb_it_end_next_checkpoint(sigdata, next) == 0) {
                break;
            }
        }
        runs.push_back({"the song's start last, checkpoints made by the thread",
                        RenderInOrder(duh.get(), starts, startLast)});
    }
    {
        DuhHandle duh = ReadModule(bytes, false);
        if (DUMB_IT_SIGDATA* sigdata = duh_get_it_sigdata(duh.get())) {
            dumb_it_build_checkpoints(sigdata);
        }
        runs.push_back(
            {"in order, checkpoints made by the full run", RenderInOrder(duh.get(), starts, forward)});
    }

    for (std::size_t r = 1; r < runs.size(); ++r) {
        for (std::size_t i = 0; i < starts.size(); ++i) {
            if (runs[r].pcm[i] != runs[0].pcm[i]) {
                ++counts.differences;
                std::printf("%s: PCM from %ld differs %s from %s\n", path.data(), starts[i], runs[r].name,
                            runs[0].name);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: start_determinism MODULE|FOLDER ...\n");
        return 2;
    }
    std::vector<Path> files;
    for (int i = 1; i < argc; ++i) {
        AddFiles(Path(argv[i], argv[i] + std::strlen(argv[i]) + 1), files);
    }
    Counts counts;
    for (const Path& file : files) {
        Check(file, counts);
    }
    std::printf("start_determinism: %d files, %d modules, %d starts, %d differences\n", counts.files,
                counts.modules, counts.starts, counts.differences);
    dumb_exit();
    return counts.differences == 0 ? 0 : 1;
}
