// How close tralmo_mf.dll's media source comes to DUMB's own speed, under
// Wine, in one process: each module's PCM read to the end through Media
// Foundation's source reader (over the source our byte-stream handler makes
// from a file byte stream) and rendered by raw DUMB calls with the same
// settings. Runs are interleaved; figures are per-module medians. Beside
// them, the time the handler takes from BeginCreateObject to its callback
// (the file read into memory and loaded, the length measured).
//
//   mf_reader_benchmark.exe [--reps N] [MODULE ...]
//
// Without modules it plays the streaming benchmark's modules. It loads the
// tralmo_mf.dll of its build tree by path (no registration needed). A
// figure, not a test.
#include "benchmark_failure.h"
#include "benchmark_figures.h"
#include "benchmark_modules.h"
#include "byte_stream_handler_clsid.h"
#include "com_ptr.h"
#include "com_server_dll.h"
#include "completion_callback.h"
#include "kernel_handle.h"
#include "mf_declarations.h"
#include "raw_dumb.h"
#include "settings_key.h"
#include "temp_folder.h"

#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr long kRawBlockFrames = 4096; // the source's samples at the default BufferSize
constexpr DWORD kCreationTimeoutMilliseconds = 600000;

// tralmo_mf.dll loaded by its path and its handler made by its own factory.
class MediaFoundationDll {
public:
    explicit MediaFoundationDll(const std::wstring& path)
        : dll_(path, CLSID_ModuleByteStreamHandler),
          handler_(dll_.New<IMFByteStreamHandler>(IID_IMFByteStreamHandler, "the handler's creation"))
    {
    }

    // A source over the file, as the source resolver would have it made.
    ComPtr<IMFMediaSource> NewSource(const std::wstring& path)
    {
        ComPtr<IMFByteStream> stream;
        HRESULT hr = MFCreateFile(MF_ACCESSMODE_READ, MF_OPENMODE_FAIL_IF_NOT_EXIST, MF_FILEFLAGS_NONE,
                                  path.c_str(), stream.Receive());
        if (FAILED(hr)) {
            Fail("MFCreateFile", hr);
        }
        ComPtr<CompletionCallback> callback;
        callback.Attach(new CompletionCallback());
        hr = handler_->BeginCreateObject(stream.Get(), path.c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr,
                                         nullptr, callback.Get(), nullptr);
        if (FAILED(hr)) {
            Fail("BeginCreateObject", hr);
        }
        ComPtr<IMFAsyncResult> result = callback->Wait(kCreationTimeoutMilliseconds);
        if (!result) {
            throw std::runtime_error("the handler never called back");
        }
        MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
        ComPtr<IUnknown> object;
        hr = handler_->EndCreateObject(result.Get(), &type, object.Receive());
        if (FAILED(hr)) {
            Fail("EndCreateObject", hr);
        }
        ComPtr<IMFMediaSource> source;
        hr = object->QueryInterface(IID_IMFMediaSource, source.ReceiveVoid());
        if (FAILED(hr)) {
            Fail("the source's IMFMediaSource", hr);
        }
        return source;
    }

private:
    ComServerDll dll_;
    ComPtr<IMFByteStreamHandler> handler_;
};

struct ReaderRun {
    double createSeconds = 0;
    double readSeconds = 0;
    long samples = 0;
    unsigned long long bytes = 0;
};

ReaderRun ReadThroughMediaFoundation(MediaFoundationDll& dll, const std::wstring& path)
{
    ReaderRun run;
    const BenchmarkClock::time_point creating = BenchmarkClock::now();
    ComPtr<IMFMediaSource> source = dll.NewSource(path);
    run.createSeconds = SecondsSince(creating);
    ComPtr<IMFSourceReader> reader;
    HRESULT hr = MFCreateSourceReaderFromMediaSource(source.Get(), nullptr, reader.Receive());
    if (FAILED(hr)) {
        Fail("MFCreateSourceReaderFromMediaSource", hr);
    }
    const BenchmarkClock::time_point reading = BenchmarkClock::now();
    for (;;) {
        DWORD flags = 0;
        LONGLONG timestamp = 0;
        ComPtr<IMFSample> sample;
        hr = reader->ReadSample(static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM), 0, nullptr, &flags,
                                &timestamp, sample.Receive());
        if (FAILED(hr)) {
            Fail("ReadSample", hr);
        }
        if (sample) {
            DWORD lengthBytes = 0;
            sample->GetTotalLength(&lengthBytes);
            run.bytes += lengthBytes;
            ++run.samples;
        }
        if ((flags & MF_SOURCE_READERF_ENDOFSTREAM) != 0) {
            break;
        }
    }
    run.readSeconds = SecondsSince(reading);
    reader.Reset();
    source->Shutdown();
    return run;
}

struct ModuleFigures {
    std::vector<double> rawSeconds;
    std::vector<double> readerSeconds;
    std::vector<double> rawLoadSeconds;
    std::vector<double> createSeconds;
    long samples = 0;
    unsigned long long bytes = 0;
};

int Run(int argc, char** argv)
{
    int reps = 3;
    std::vector<BenchmarkModule> modules;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--reps") == 0 && index + 1 < argc) {
            reps = std::max(1, std::atoi(argv[++index]));
        } else {
            // A Unix path (as a shell hands it over) as Wine's Z: drive sees it.
            std::string path =
                argv[index][0] == '/' ? std::string("Z:") + argv[index] : std::string(argv[index]);
            std::replace(path.begin(), path.end(), '/', '\\');
            modules.push_back({path.substr(path.find_last_of('\\') + 1), path});
        }
    }
    SettingsKeySandbox settings; // the defaults, whatever the user has set
    fixtures::TempFolder folder;
    if (modules.empty()) {
        modules = WriteBenchmarkModules(folder.Path());
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) ||
        FAILED(MFStartup(MF_VERSION, MFSTARTUP_FULL))) {
        throw std::runtime_error("COM or Media Foundation does not start");
    }
    std::string dllPath = std::string("Z:") + TRALMO_MF_DLL_UNIX_PATH;
    std::replace(dllPath.begin(), dllPath.end(), '/', '\\');
    MediaFoundationDll dll(WideFromAnsi(dllPath));

    std::vector<ModuleFigures> figures(modules.size());
    for (int rep = 0; rep < reps; ++rep) {
        for (size_t index = 0; index < modules.size(); ++index) {
            const RawRun raw = RenderWithDumb(modules[index].ansiPath, kRawBlockFrames);
            const ReaderRun reader = ReadThroughMediaFoundation(dll, WideFromAnsi(modules[index].ansiPath));
            figures[index].rawSeconds.push_back(raw.renderSeconds);
            figures[index].rawLoadSeconds.push_back(raw.loadSeconds);
            figures[index].readerSeconds.push_back(reader.readSeconds);
            figures[index].createSeconds.push_back(reader.createSeconds);
            figures[index].samples = reader.samples;
            figures[index].bytes = reader.bytes;
        }
        std::fprintf(stderr, "round %d of %d done\n", rep + 1, reps);
    }

    std::printf("PCM to the end, ms (medians of %d runs): raw DUMB in %ld-frame blocks against the\n"
                "source reader over our media source (default settings: 44100 Hz, 16-bit stereo)\n",
                reps, kRawBlockFrames);
    std::printf("%-22s %8s %9s %9s %9s %12s %10s %11s\n", "module", "samples", "raw ms", "reader ms",
                "raw/reader", "us/sample", "DUMB load", "handler ms");
    std::vector<double> ratios;
    for (size_t index = 0; index < modules.size(); ++index) {
        const ModuleFigures& module = figures[index];
        const double raw = Median(module.rawSeconds);
        const double reader = Median(module.readerSeconds);
        const double overheadPerSample =
            module.samples > 0 ? (reader - raw) / static_cast<double>(module.samples) * 1e6 : 0;
        ratios.push_back(raw / reader);
        std::printf("%-22s %8ld %9.1f %9.1f %9.2fx %12.1f %10.1f %11.1f\n", modules[index].name.c_str(),
                    module.samples, raw * 1e3, reader * 1e3, raw / reader, overheadPerSample,
                    Median(module.rawLoadSeconds) * 1e3, Median(module.createSeconds) * 1e3);
    }
    std::printf("geometric mean raw/reader: %.2fx\n", GeometricMean(ratios));
    MFShutdown();
    CoUninitialize();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmark("mf_reader_benchmark", Run, argc, argv);
}
