// The time to open a module with its length: the project's patched DUMB
// (its full reader, which measures the song's flow), the same module read
// quickly and played through silently for its length and checkpoints (the
// full run of DUMB as patched before), and libopenmpt's load with its
// duration. Per module the best of three, then the geometric means and the
// ratios to libopenmpt.
//
//   load_benchmark <scratch> [MODULE|FOLDER ...]
//
// writes the streaming benchmark's modules into <scratch> and times them
// with every module named.
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "benchmark_modules.h"
#include "native_modules.h"

namespace {

constexpr int kTries = 3;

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
    std::vector<std::string> paths;
    for (const BenchmarkModule& module : WriteBenchmarkModules(argv[1])) {
        paths.push_back(module.ansiPath);
    }
    for (int i = 2; i < argc; ++i) {
        paths.push_back(argv[i]);
    }

    NullBuffer nullBuffer;
    std::ostream quiet(&nullBuffer);
    std::printf("%-28s %9s %10s %10s %10s %9s %9s\n", "module", "length s", "ours ms", "full ms",
                "openmpt ms", "ours/mpt", "full/mpt");
    std::vector<Figures> all;
    for (const std::string& path : ModuleFiles(paths)) {
        const std::vector<char> bytes = ReadFileBytes(path);
        Figures figures;
        double oursSeconds = 0;
        double fullSeconds = 0;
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
        if (oursSeconds < 0 || openmptSeconds < 0) {
            std::printf("%-28s not read by both\n", path.c_str());
            continue;
        }
        const std::string name = path.substr(path.find_last_of('/') + 1);
        std::printf("%-28s %9.1f %10.3f %10.3f %10.3f %9.2f %9.2f\n", name.c_str(), oursSeconds, figures.flow,
                    figures.fullRun, figures.openmpt, figures.flow / figures.openmpt,
                    figures.fullRun / figures.openmpt);
        all.push_back(figures);
    }
    if (all.empty()) {
        return 1;
    }
    Figures mean;
    for (const Figures& figures : all) {
        mean.flow += std::log(figures.flow);
        mean.fullRun += std::log(figures.fullRun);
        mean.openmpt += std::log(figures.openmpt);
    }
    const double count = static_cast<double>(all.size());
    mean.flow = std::exp(mean.flow / count);
    mean.fullRun = std::exp(mean.fullRun / count);
    mean.openmpt = std::exp(mean.openmpt / count);
    std::printf("%-28s %9s %10.3f %10.3f %10.3f %9.2f %9.2f\n", "geometric mean", "", mean.flow, mean.fullRun,
                mean.openmpt, mean.flow / mean.openmpt, mean.fullRun / mean.openmpt);
    dumb_exit();
    return 0;
}
