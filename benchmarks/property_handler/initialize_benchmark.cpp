// How long tralmo_props.dll's property handler takes to answer, under Wine:
// IInitializeWithStream::Initialize over the shell's own file stream, per
// module (the stream read into memory, the module read, its length measured
// within the bound), as the search indexer and Explorer call it. Figures are
// the median and the largest of the runs, with whether the store held a
// duration.
//
//   initialize_benchmark.exe [--reps N] [MODULE ...]
//
// Without modules it times the streaming benchmark's modules. It loads the
// tralmo_props.dll of its build tree by path (no registration needed). A
// figure, not a test.
#include "benchmark_failure.h"
#include "benchmark_figures.h"
#include "benchmark_modules.h"
#include "com_ptr.h"
#include "com_server_dll.h"
#include "property_handler_clsid.h"
#include "temp_folder.h"

#include <windows.h>
#include <propkey.h>
#include <propsys.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::wstring BuildFileWindowsPath(const char* unixPath)
{
    return L"Z:" + WideFromAnsi(unixPath);
}

struct Timing {
    double seconds = 0.0;
    bool withDuration = false;
};

Timing TimeInitialize(const ComServerDll& dll, const std::wstring& path)
{
    const ComPtr<IInitializeWithStream> handler =
        dll.New<IInitializeWithStream>(IID_IInitializeWithStream, "the handler's creation");
    ComPtr<IStream> stream;
    HRESULT hr = SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE,
                                        FILE_ATTRIBUTE_NORMAL, FALSE, nullptr, stream.Receive());
    if (FAILED(hr)) {
        Fail("SHCreateStreamOnFileEx", hr);
    }
    Timing timing;
    const auto start = BenchmarkClock::now();
    hr = handler->Initialize(stream.Get(), STGM_READ);
    timing.seconds = SecondsSince(start);
    if (FAILED(hr)) {
        Fail("Initialize", hr);
    }
    ComPtr<IPropertyStore> store;
    if (SUCCEEDED(handler.As(&store))) {
        PROPVARIANT duration;
        PropVariantInit(&duration);
        timing.withDuration =
            SUCCEEDED(store->GetValue(PKEY_Media_Duration, &duration)) && duration.vt == VT_UI8;
        PropVariantClear(&duration);
    }
    return timing;
}

int Run(int argc, char** argv)
{
    int reps = 20;
    std::vector<BenchmarkModule> modules;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--reps") == 0 && index + 1 < argc) {
            reps = std::max(1, std::atoi(argv[++index]));
        } else {
            const std::string path =
                argv[index][0] == '/' ? std::string("Z:") + argv[index] : std::string(argv[index]);
            modules.push_back({path.substr(path.find_last_of("/\\") + 1), path});
        }
    }
    fixtures::TempFolder folder;
    if (modules.empty()) {
        modules = WriteBenchmarkModules(folder.Path());
    }
    const ComServerDll dll(BuildFileWindowsPath(TRALMO_PROPS_DLL_UNIX_PATH), CLSID_ModulePropertyHandler);

    std::vector<std::vector<double>> seconds(modules.size());
    std::vector<bool> withDuration(modules.size(), true);
    // Interleaved: a slow moment of the machine spreads over every module.
    for (int rep = 0; rep < reps; ++rep) {
        for (std::size_t index = 0; index < modules.size(); ++index) {
            const Timing timing = TimeInitialize(dll, WideFromAnsi(modules[index].ansiPath));
            seconds[index].push_back(timing.seconds);
            withDuration[index] = withDuration[index] && timing.withDuration;
        }
    }

    std::printf("IInitializeWithStream::Initialize, ms (%d runs each):\n", reps);
    std::printf("%-22s %10s %10s  %s\n", "module", "median", "max", "duration");
    std::vector<double> everyRun;
    for (std::size_t index = 0; index < modules.size(); ++index) {
        everyRun.insert(everyRun.end(), seconds[index].begin(), seconds[index].end());
        std::printf("%-22s %10.2f %10.2f  %s\n", modules[index].name.c_str(), Median(seconds[index]) * 1000.0,
                    *std::max_element(seconds[index].begin(), seconds[index].end()) * 1000.0,
                    withDuration[index] ? "always" : "not always");
    }
    std::printf("%-22s %10.2f %10.2f\n", "every run", Median(everyRun) * 1000.0,
                *std::max_element(everyRun.begin(), everyRun.end()) * 1000.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmark("initialize_benchmark", Run, argc, argv);
}
