// How long a user clicking through a folder waits for tralmo_preview.dll,
// under Wine: from IInitializeWithStream::Initialize over the shell's own
// file stream to the pane drawn (DoPreview and the paint of its window), and
// from Play to the first sample the media session hands the audio renderer
// (the pane's own playback path: our media source made over the module's
// bytes, the session layer's topology and session, its events read every
// 10 ms as the pane's timer reads them). Figures are the median and the
// largest of the runs, per module.
//
//   preview_benchmark.exe [--reps N] [MODULE ...]
//
// Without modules it times the streaming benchmark's modules, a ten-minute
// one among them. It loads the tralmo_preview.dll of its build tree by path
// (no registration needed). A figure, not a test.
#include "benchmark_failure.h"
#include "benchmark_figures.h"
#include "benchmark_modules.h"
#include "com_ptr.h"
#include "com_server_dll.h"
#include "module_media_source.h"
#include "preview_contents.h"
#include "preview_handler_clsid.h"
#include "session_playback.h"
#include "temp_folder.h"

#include <windows.h>
#include <mfapi.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD kPanePollMilliseconds = 10;
constexpr DWORD kFirstSampleTimeoutMilliseconds = 5000;

std::wstring BuildFileWindowsPath(const char* unixPath)
{
    return L"Z:" + WideFromAnsi(unixPath);
}

ComPtr<IStream> FileStream(const std::wstring& path)
{
    ComPtr<IStream> stream;
    const HRESULT hr = SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, FILE_ATTRIBUTE_NORMAL,
                                              FALSE, nullptr, stream.Receive());
    if (FAILED(hr)) {
        Fail("SHCreateStreamOnFileEx", hr);
    }
    return stream;
}

void PumpWaiting()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

double TimeInitializeToDrawn(const ComServerDll& dll, HWND window, const std::wstring& path)
{
    const ComPtr<IPreviewHandler> handler = dll.New<IPreviewHandler>(IID_IPreviewHandler, "the handler's creation");
    ComPtr<IInitializeWithStream> initialize;
    HRESULT hr = handler.As(&initialize);
    if (FAILED(hr)) {
        Fail("IInitializeWithStream", hr);
    }
    RECT bounds = {};
    GetClientRect(window, &bounds);
    const ComPtr<IStream> stream = FileStream(path);
    const auto start = BenchmarkClock::now();
    hr = initialize->Initialize(stream.Get(), STGM_READ);
    if (SUCCEEDED(hr)) {
        hr = handler->SetWindow(window, &bounds);
    }
    if (SUCCEEDED(hr)) {
        hr = handler->DoPreview();
    }
    if (FAILED(hr)) {
        Fail("DoPreview", hr);
    }
    // Drawn: every window of the pane painted.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const double seconds = SecondsSince(start);
    handler->Unload();
    PumpWaiting();
    return seconds;
}

double TimePlayToFirstSample(const std::vector<std::uint8_t>& bytes)
{
    const auto start = BenchmarkClock::now();
    ComPtr<IMFMediaSource> source;
    HRESULT hr = ModuleMediaSource::Create(bytes, source.Receive());
    if (FAILED(hr)) {
        Fail("the media source", hr);
    }
    SessionPlayback session;
    hr = session.Open(source.Get(), nullptr);
    if (FAILED(hr)) {
        Fail("the media session", hr);
    }
    const ULONGLONG deadline = GetTickCount64() + kFirstSampleTimeoutMilliseconds;
    while (!session.RendererTookASample()) {
        const SessionStatus status = session.Poll(0);
        if (status.progress == SessionProgress::Failed) {
            Fail("playback", status.failureResult);
        }
        if (GetTickCount64() > deadline) {
            Fail("the first sample", E_FAIL);
        }
        Sleep(kPanePollMilliseconds);
    }
    const double seconds = SecondsSince(start);
    session.Close();
    source->Shutdown();
    return seconds;
}

std::vector<std::uint8_t> FileBytes(const std::wstring& path)
{
    PreviewContents contents;
    const ComPtr<IStream> stream = FileStream(path);
    if (FAILED(ReadPreviewContents(stream.Get(), contents)) || !contents.isModule) {
        Fail("reading the module", E_FAIL);
    }
    return contents.bytes;
}

void Print(const char* heading, int reps, const std::vector<BenchmarkModule>& modules,
           const std::vector<std::vector<double>>& seconds)
{
    std::printf("%s, ms (%d runs each):\n", heading, reps);
    std::printf("%-22s %10s %10s\n", "module", "median", "max");
    std::vector<double> everyRun;
    for (std::size_t index = 0; index < modules.size(); ++index) {
        everyRun.insert(everyRun.end(), seconds[index].begin(), seconds[index].end());
        std::printf("%-22s %10.2f %10.2f\n", modules[index].name.c_str(), Median(seconds[index]) * 1000.0,
                    *std::max_element(seconds[index].begin(), seconds[index].end()) * 1000.0);
    }
    std::printf("%-22s %10.2f %10.2f\n", "every run", Median(everyRun) * 1000.0,
                *std::max_element(everyRun.begin(), everyRun.end()) * 1000.0);
}

int Run(int argc, char** argv)
{
    int reps = 10;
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
    const ComServerDll dll(BuildFileWindowsPath(TRALMO_PREVIEW_DLL_UNIX_PATH), CLSID_ModulePreviewHandler);
    const HWND window = CreateWindowExW(0, L"STATIC", L"Preview benchmark", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                        640, 480, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        Fail("the host window", HRESULT_FROM_WIN32(GetLastError()));
    }
    HRESULT hr = MFStartup(MF_VERSION, MFSTARTUP_FULL);
    if (FAILED(hr)) {
        Fail("MFStartup", hr);
    }
    std::vector<std::vector<std::uint8_t>> bytes;
    for (const BenchmarkModule& module : modules) {
        bytes.push_back(FileBytes(WideFromAnsi(module.ansiPath)));
    }

    std::vector<std::vector<double>> drawn(modules.size());
    std::vector<std::vector<double>> firstSample(modules.size());
    // Interleaved: a slow moment of the machine spreads over every module.
    for (int rep = 0; rep < reps; ++rep) {
        for (std::size_t index = 0; index < modules.size(); ++index) {
            drawn[index].push_back(TimeInitializeToDrawn(dll, window, WideFromAnsi(modules[index].ansiPath)));
            firstSample[index].push_back(TimePlayToFirstSample(bytes[index]));
        }
    }
    Print("Initialize to the pane drawn", reps, modules, drawn);
    Print("Play to the first sample at the renderer", reps, modules, firstSample);
    MFShutdown();
    DestroyWindow(window);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmark("preview_benchmark", Run, argc, argv);
}
