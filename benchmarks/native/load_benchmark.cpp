// The time to open a module with its length: the project's patched DUMB
// (its full reader, which measures the song's flow), the same module read
// quickly and played through silently for its length and checkpoints (the
// full run the patched DUMB made before it measured the flow), Debian's
// unpatched DUMB's full reader, and libopenmpt's load with its duration. Per
// module the best of three, then the geometric means and the ratios to
// libopenmpt.
//
//   load_benchmark <scratch> [MODULE|FOLDER ...]
//
// writes the streaming benchmark's modules into <scratch> and times them
// with every module named.
#include "native_modules.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <libopenmpt/libopenmpt.hpp>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

// Debian's DUMB as it comes, its symbols prefixed (prefix_symbols.sh).
extern "C" {
DUMBFILE* unpatched_dumbfile_open_memory(const char* data, long size);
int unpatched_dumbfile_close(DUMBFILE* file);
DUH* unpatched_dumb_read_it(DUMBFILE* file);
DUH* unpatched_dumb_read_xm(DUMBFILE* file);
DUH* unpatched_dumb_read_s3m(DUMBFILE* file);
DUH* unpatched_dumb_read_mod(DUMBFILE* file);
long unpatched_duh_get_length(DUH* duh);
void unpatched_unload_duh(DUH* duh);
void unpatched_dumb_exit(void);
}

namespace {

constexpr int kTries = 3;

// The module's length in seconds as unpatched DUMB's first full reader that
// accepts it measures it; -1 when none does.
double UnpatchedLoadSeconds(const std::vector<char>& bytes)
{
    using Reader = DUH* (*)(DUMBFILE*);
    const Reader readers[] = {&unpatched_dumb_read_it, &unpatched_dumb_read_xm, &unpatched_dumb_read_s3m,
                              &unpatched_dumb_read_mod};
    for (Reader reader : readers) {
        DUMBFILE* file = unpatched_dumbfile_open_memory(bytes.data(), static_cast<long>(bytes.size()));
        if (file == nullptr) {
            return -1;
        }
        DUH* duh = reader(file);
        unpatched_dumbfile_close(file);
        if (duh != nullptr) {
            const double seconds = unpatched_duh_get_length(duh) / 65536.0;
            unpatched_unload_duh(duh);
            return seconds;
        }
    }
    return -1;
}

// The best of kTries runs of `load`, in milliseconds; `load` gives the
// length it found in seconds, 0 or less when it failed.
double BestMilliseconds(const std::function<double()>& load, double& seconds)
{
    double best = 0;
    for (int i = 0; i < kTries; ++i) {
        const auto start = std::chrono::steady_clock::now();
        seconds = load();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = i == 0 ? took.count() : std::min(best, took.count());
    }
    return best;
}

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

struct Figures {
    double flow = 0;
    double fullRun = 0;
    double unpatched = 0;
    double openmpt = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: load_benchmark <scratch> [MODULE|FOLDER ...]\n");
        return 2;
    }
    dumb_register_stdfiles();
    const std::vector<std::string> files = ModuleFilesNamed(argv[1], argc - 2, argv + 2);

    NullBuffer nullBuffer;
    std::ostream quiet(&nullBuffer);
    std::printf("%-22s %9s %9s %9s %9s %9s %9s %9s %9s\n", "module", "length s", "ours ms", "full ms",
                "dumb ms", "mpt ms", "ours/mpt", "full/mpt", "dumb/mpt");
    std::vector<Figures> all;
    for (const std::string& path : files) {
        const std::vector<char> bytes = ReadFileBytes(path);
        Figures figures;
        double oursSeconds = 0;
        double fullSeconds = 0;
        double unpatchedSeconds = 0;
        double openmptSeconds = 0;
        figures.flow = BestMilliseconds(
            [&] {
                DuhHandle duh = ReadModule(bytes, true);
                return duh ? duh_get_length(duh.get()) / 65536.0 : -1.0;
            },
            oursSeconds);
        figures.fullRun = BestMilliseconds(
            [&] {
                DuhHandle duh = ReadModule(bytes, false);
                return duh ? dumb_it_build_checkpoints(duh_get_it_sigdata(duh.get())) / 65536.0 : -1.0;
            },
            fullSeconds);
        figures.unpatched = BestMilliseconds([&] { return UnpatchedLoadSeconds(bytes); }, unpatchedSeconds);
        figures.openmpt = BestMilliseconds(
            [&] {
                try {
                    openmpt::module module(bytes, quiet);
                    return module.get_duration_seconds();
                } catch (const std::exception&) {
                    return -1.0;
                }
            },
            openmptSeconds);
        const std::string name = path.substr(path.find_last_of('/') + 1);
        if (oursSeconds < 0 || unpatchedSeconds < 0 || openmptSeconds < 0) {
            std::printf("%-22s not read by all three\n", name.c_str());
            continue;
        }
        std::printf("%-22s %9.1f %9.3f %9.3f %9.3f %9.3f %9.2f %9.2f %9.2f\n", name.c_str(), oursSeconds,
                    figures.flow, figures.fullRun, figures.unpatched, figures.openmpt,
                    figures.flow / figures.openmpt, figures.fullRun / figures.openmpt,
                    figures.unpatched / figures.openmpt);
        all.push_back(figures);
    }
    if (all.empty()) {
        return 1;
    }
    Figures mean;
    for (const Figures& figures : all) {
        mean.flow += std::log(figures.flow);
        mean.fullRun += std::log(figures.fullRun);
        mean.unpatched += std::log(figures.unpatched);
        mean.openmpt += std::log(figures.openmpt);
    }
    const double count = static_cast<double>(all.size());
    mean.flow = std::exp(mean.flow / count);
    mean.fullRun = std::exp(mean.fullRun / count);
    mean.unpatched = std::exp(mean.unpatched / count);
    mean.openmpt = std::exp(mean.openmpt / count);
    std::printf("%-22s %9s %9.3f %9.3f %9.3f %9.3f %9.2f %9.2f %9.2f\n", "geometric mean", "", mean.flow,
                mean.fullRun, mean.unpatched, mean.openmpt, mean.flow / mean.openmpt,
                mean.fullRun / mean.openmpt, mean.unpatched / mean.openmpt);
    dumb_exit();
    unpatched_dumb_exit();
    return 0;
}
