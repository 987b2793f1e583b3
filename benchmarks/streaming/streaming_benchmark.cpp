// How close the filter comes to DUMB's own speed, under Wine, in one process:
// each module goes through Wine's graph (our filter -> Sample Grabber -> Null
// Renderer, no clock, to EC_COMPLETE) and through raw DUMB calls with the same
// settings, and a source of ours that renders nothing goes through the same
// graph with as many samples of the same size (the floor that Wine's parts
// impose). Runs are interleaved; figures are per-module medians. Then the
// time from Load to the first sample, and from a seek to the next sample.
//
//   streaming_benchmark.exe [--reps N] [--dll PATH] [MODULE ...]
//
// Without modules it plays the ones it writes itself; without --dll it loads
// the tralmo.dll of its build tree (another one, an older build say, can be
// compared so on the same modules). A figure, not a test.
#include "benchmark_failure.h"
#include "benchmark_figures.h"
#include "benchmark_modules.h"
#include "com_initialization.h"
#include "floor_source.h"
#include "raw_dumb.h"
#include "sample_clock.h"
#include "settings_key.h"
#include "streaming_chain.h"
#include "temp_folder.h"
#include "tralmo_dll.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr DWORD kRunTimeoutMilliseconds = 600000;
constexpr long kBufferSizes[] = {4096, 65536};
constexpr int kSeeksPerModule = 20;

// A Unix path (as a shell hands it over) as Wine's Z: drive sees it.
std::string AnsiPathOfArgument(const std::string& argument)
{
    if (argument.empty() || argument[0] != '/') {
        return argument;
    }
    std::string path = "Z:" + argument;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

ComPtr<IBaseFilter> LoadedFilter(TralmoDll& dll, const std::string& ansiPath, double* loadSeconds = nullptr)
{
    ComPtr<IBaseFilter> filter = dll.NewFilter();
    ComPtr<IFileSourceFilter> fileSource;
    filter.As(&fileSource);
    const BenchmarkClock::time_point start = BenchmarkClock::now();
    const HRESULT hr = fileSource->Load(WideFromAnsi(ansiPath).c_str(), nullptr);
    if (loadSeconds != nullptr) {
        *loadSeconds = SecondsSince(start);
    }
    if (FAILED(hr)) {
        Fail(ansiPath + ": Load", hr);
    }
    return filter;
}

// Seconds from Run to EC_COMPLETE.
double PlayToEnd(IBaseFilter* source)
{
    StreamingChain chain;
    const HRESULT hr = chain.Connect(source);
    if (FAILED(hr)) {
        Fail("connecting the chain", hr);
    }
    const BenchmarkClock::time_point start = BenchmarkClock::now();
    chain.Run();
    if (!chain.WaitForCompletion(kRunTimeoutMilliseconds)) {
        throw std::runtime_error("the stream did not complete");
    }
    return SecondsSince(start);
}

struct ThroughputFigures {
    std::vector<double> speedRatios;       // raw time / graph time, load included
    std::vector<double> overheadPerSample; // graph streaming minus raw rendering, per sample
    std::vector<double> floorPerSample;
    std::vector<double> overheadToFloor;
    long samples = 0;
    std::vector<double> graphSeconds;
    std::vector<double> rawSeconds;
    std::vector<double> filterLoadSeconds; // IFileSourceFilter::Load alone
    std::vector<double> rawLoadSeconds;    // DUMB's full loader alone
};

void MeasureThroughput(TralmoDll& dll, const BenchmarkModule& module, long bufferFrames,
                       ThroughputFigures& figures)
{
    SettingsKeySandbox::WriteDword("BufferSize", static_cast<DWORD>(bufferFrames));
    const RawRun raw = RenderWithDumb(module.ansiPath, bufferFrames);

    double graphLoadSeconds = 0;
    double graphRunSeconds = 0;
    {
        ComPtr<IBaseFilter> filter = LoadedFilter(dll, module.ansiPath, &graphLoadSeconds);
        graphRunSeconds = PlayToEnd(filter.Get());
    }
    double floorSeconds = 0;
    {
        ComPtr<IBaseFilter> floor;
        floor.Attach(static_cast<IBaseFilter*>(FloorSource::Create(raw.blocks, bufferFrames)));
        if (!floor) {
            throw std::runtime_error("no floor source");
        }
        floorSeconds = PlayToEnd(floor.Get());
    }
    const double samples = static_cast<double>(raw.blocks);
    const double rawTotal = raw.loadSeconds + raw.renderSeconds;
    const double graphTotal = graphLoadSeconds + graphRunSeconds;
    const double overhead = (graphRunSeconds - raw.renderSeconds) / samples;
    const double floorCost = floorSeconds / samples;
    figures.samples = raw.blocks;
    figures.speedRatios.push_back(rawTotal / graphTotal);
    figures.overheadPerSample.push_back(overhead);
    figures.floorPerSample.push_back(floorCost);
    figures.overheadToFloor.push_back(overhead / floorCost);
    figures.graphSeconds.push_back(graphTotal);
    figures.rawSeconds.push_back(rawTotal);
    figures.filterLoadSeconds.push_back(graphLoadSeconds);
    figures.rawLoadSeconds.push_back(raw.loadSeconds);
}

// Load, connect, Run, first sample at the grabber.
double LoadToFirstSample(TralmoDll& dll, const BenchmarkModule& module)
{
    SampleClock sampleClock;
    StreamingChain chain(&sampleClock);
    sampleClock.Arm(false);
    const BenchmarkClock::time_point start = BenchmarkClock::now();
    ComPtr<IBaseFilter> filter = LoadedFilter(dll, module.ansiPath);
    const HRESULT hr = chain.Connect(filter.Get());
    if (FAILED(hr)) {
        Fail("connecting the chain", hr);
    }
    chain.Run();
    BenchmarkClock::time_point arrival;
    if (!sampleClock.WaitForArrival(kRunTimeoutMilliseconds, &arrival)) {
        throw std::runtime_error("no first sample");
    }
    return std::chrono::duration<double>(arrival - start).count();
}

// Seeks through the pin while it streams flat out (looped, so that it never
// ends): the time from each seek's call to the first sample from its position.
std::vector<double> SeekToNextSample(TralmoDll& dll, const BenchmarkModule& module)
{
    SettingsKeySandbox::WriteDword("LoopedPlayback", 1);
    std::vector<double> latencies;
    {
        SampleClock sampleClock;
        StreamingChain chain(&sampleClock);
        ComPtr<IBaseFilter> filter = LoadedFilter(dll, module.ansiPath);
        HRESULT hr = chain.Connect(filter.Get());
        if (FAILED(hr)) {
            Fail("connecting the chain", hr);
        }
        ComPtr<IMediaSeeking> seeking;
        chain.SourceOutput()->QueryInterface(IID_IMediaSeeking, seeking.ReceiveVoid());
        LONGLONG duration = 0;
        seeking->GetDuration(&duration);
        chain.Run();
        while (sampleClock.SamplesSeen() < 8) {
            Sleep(1);
        }
        for (int seek = 0; seek < kSeeksPerModule; ++seek) {
            LONGLONG position = duration / kSeeksPerModule * ((seek * 7) % kSeeksPerModule);
            sampleClock.Arm(true);
            const BenchmarkClock::time_point start = BenchmarkClock::now();
            hr = seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                                       AM_SEEKING_NoPositioning);
            if (FAILED(hr)) {
                Fail("SetPositions", hr);
            }
            BenchmarkClock::time_point arrival;
            if (!sampleClock.WaitForArrival(5000, &arrival)) {
                throw std::runtime_error("no sample after a seek");
            }
            latencies.push_back(std::chrono::duration<double>(arrival - start).count());
            Sleep(5);
        }
    }
    SettingsKeySandbox::DeleteKey();
    return latencies;
}

void PrintThroughput(const std::vector<BenchmarkModule>& modules, long bufferFrames,
                     const std::vector<ThroughputFigures>& figures)
{
    std::printf(
        "\nBufferSize %ld: graph against raw DUMB (medians; overhead = graph streaming - raw rendering)\n",
        bufferFrames);
    std::printf("%-22s %8s %9s %9s %11s %11s %10s %9s\n", "module", "samples", "raw ms", "graph ms",
                "raw/graph", "overhead us", "floor us", "ovh/floor");
    std::vector<double> ratios;
    std::vector<double> toFloor;
    for (size_t index = 0; index < modules.size(); ++index) {
        const ThroughputFigures& module = figures[index];
        const double ratio = Median(module.speedRatios);
        const double overFloor = Median(module.overheadToFloor);
        ratios.push_back(ratio);
        toFloor.push_back(overFloor);
        std::printf("%-22s %8ld %9.1f %9.1f %10.2fx %11.1f %10.1f %8.2fx\n", modules[index].name.c_str(),
                    module.samples, Median(module.rawSeconds) * 1e3, Median(module.graphSeconds) * 1e3, ratio,
                    Median(module.overheadPerSample) * 1e6, Median(module.floorPerSample) * 1e6, overFloor);
    }
    // With few large samples the overhead is within the noise and may come out
    // below zero: then there is no mean of it to give.
    const bool overheadMeasurable =
        std::all_of(toFloor.begin(), toFloor.end(), [](double r) { return r > 0; });
    std::printf("geometric mean: raw/graph %.2fx, overhead/floor ", GeometricMean(ratios));
    if (overheadMeasurable) {
        std::printf("%.2fx\n", GeometricMean(toFloor));
    } else {
        std::printf("within the noise\n");
    }
}

int Run(int argc, char** argv)
{
    int reps = 5;
    std::string dllPath = TRALMO_DLL_UNIX_PATH;
    std::vector<std::string> named;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--reps") == 0 && index + 1 < argc) {
            reps = std::max(1, std::atoi(argv[++index]));
        } else if (std::strcmp(argv[index], "--dll") == 0 && index + 1 < argc) {
            dllPath = argv[++index];
        } else {
            named.push_back(argv[index]);
        }
    }
    const ComInitialization com(COINIT_MULTITHREADED);
    // The user's stored settings play no part, and are put back at the end.
    SettingsKeySandbox settings;
    fixtures::TempFolder folder;
    std::vector<BenchmarkModule> modules;
    if (named.empty()) {
        modules = WriteBenchmarkModules(folder.Path());
    }
    for (const std::string& argument : named) {
        const size_t slash = argument.find_last_of("/\\");
        modules.push_back({slash == std::string::npos ? argument : argument.substr(slash + 1),
                           AnsiPathOfArgument(argument)});
    }
    TralmoDll dll(WideFromAnsi(AnsiPathOfArgument(dllPath)));

    std::vector<ThroughputFigures> figures[2];
    figures[0].resize(modules.size());
    figures[1].resize(modules.size());
    for (int rep = 0; rep < reps; ++rep) {
        for (size_t index = 0; index < modules.size(); ++index) {
            for (int size = 0; size < 2; ++size) {
                MeasureThroughput(dll, modules[index], kBufferSizes[size], figures[size][index]);
            }
        }
        std::fprintf(stderr, "round %d of %d done\n", rep + 1, reps);
    }
    SettingsKeySandbox::DeleteKey();
    for (int size = 0; size < 2; ++size) {
        PrintThroughput(modules, kBufferSizes[size], figures[size]);
    }

    std::printf("\nLoad -> first sample (Load, connect, Run; length measured), ms; beside it the\n"
                "filter's Load alone and DUMB's full loader alone (medians of the runs above)\n");
    std::printf("%-22s %8s %8s %8s %9s\n", "module", "median", "max", "Load", "DUMB load");
    std::vector<double> allSeeks;
    for (size_t index = 0; index < modules.size(); ++index) {
        const BenchmarkModule& module = modules[index];
        std::vector<double> times;
        for (int rep = 0; rep < reps; ++rep) {
            times.push_back(LoadToFirstSample(dll, module));
        }
        std::printf("%-22s %8.1f %8.1f %8.1f %9.1f\n", module.name.c_str(), Median(times) * 1e3,
                    *std::max_element(times.begin(), times.end()) * 1e3,
                    Median(figures[0][index].filterLoadSeconds) * 1e3,
                    Median(figures[0][index].rawLoadSeconds) * 1e3);
        const std::vector<double> seeks = SeekToNextSample(dll, module);
        allSeeks.insert(allSeeks.end(), seeks.begin(), seeks.end());
    }
    std::printf("\nseek -> next sample (the pin's SetPositions while streaming, %zu seeks), ms: median %.2f, "
                "max %.2f\n",
                allSeeks.size(), Median(allSeeks) * 1e3,
                *std::max_element(allSeeks.begin(), allSeeks.end()) * 1e3);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmark("streaming_benchmark", Run, argc, argv);
}
