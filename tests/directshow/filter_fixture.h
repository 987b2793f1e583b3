// What the filter tests share: COM, a settings key of their own (set aside
// at the start, put back at the end) and a folder for the modules each test
// writes; our filter, made directly; and chains of Wine's own parts behind it.
#pragma once

#include "graph_test_support.h"
#include "module_source_filter.h"
#include "module_writer.h"
#include "settings_key.h"
#include "sink_filter.h"
#include "temp_folder.h"

#include <dshow.h>
#include <qedit.h>

#include <functional>
#include <string>
#include <vector>

// strmiids defines them; MinGW-w64's qedit.h does not declare them.
EXTERN_C const CLSID CLSID_SampleGrabber;
EXTERN_C const CLSID CLSID_NullRenderer;

std::wstring Widen(const std::string& ansi);

class FilterTest : public ComTest {
protected:
    // A setting for the filters made afterwards.
    static void SetSetting(const char* name, DWORD value) { SettingsKeySandbox::WriteDword(name, value); }

    // Writes `description` into the test's folder; the path, wide.
    std::wstring Write(const module_writer::ModuleDescription& description,
                       const std::string& name = "module");
    std::string AnsiPath(const std::wstring& path) const;

    // A new filter with one reference; the test fails if it cannot be made.
    static ComPtr<IBaseFilter> NewFilter();
    // A new filter that has loaded `path`.
    static ComPtr<IBaseFilter> LoadedFilter(const std::wstring& path);

    static ComPtr<IPin> Output(IBaseFilter* filter) { return FindPinByDirection(filter, PINDIR_OUTPUT); }
    static ComPtr<IPin> Input(IBaseFilter* filter) { return FindPinByDirection(filter, PINDIR_INPUT); }
    static ComPtr<IMediaSeeking> PinSeeking(IBaseFilter* filter);

    SettingsKeySandbox settings_;
    fixtures::TempFolder folder_;
};

// A module that plays for about `seconds` with short rows (speed 3, tempo
// 250: 30 ms a row), one looped square note to the end.
module_writer::ModuleDescription ShortModule(module_writer::ModuleFormat format, double seconds);

// `source` and `sink` in `graph`, the source's output connected straight to
// `sinkInput`, a pin of `sink`: the connection's result.
HRESULT ConnectStraight(Graph& graph, IBaseFilter* source, IBaseFilter* sink, IPin* sinkInput);

// The Sample Grabber's callback: keeps each sample's marks and every byte.
// It lives on the test's stack, longer than the graph that calls it.
class SampleCollector : public ISampleGrabberCB {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE SampleCB(double sampleTime, IMediaSample* sample) override;
    HRESULT STDMETHODCALLTYPE BufferCB(double, BYTE*, long) override { return E_NOTIMPL; }

    std::vector<SinkEvent> Samples();
    std::vector<BYTE> Bytes();
    void Clear();
    // True once `count` samples arrived in all within the time given.
    bool WaitForSamples(size_t count, DWORD timeoutMilliseconds);
    // Called on the streaming thread for each sample, as an application's
    // callback would be; set before the graph runs.
    std::function<void()> onSample;

private:
    CriticalSection lock_;
    std::vector<SinkEvent> samples_;
    std::vector<BYTE> bytes_;
};

// What the collector got from the last sample that `starts` picks out on:
// that sample, and every byte from its first on. `found` is false when no
// sample was picked out.
struct PlayedSince {
    bool found = false;
    SinkEvent first;
    std::vector<BYTE> bytes;
};
PlayedSince PlayedFromLast(SampleCollector& collector, const std::function<bool(const SinkEvent&)>& starts);

// `source` -> Sample Grabber -> a renderer of Wine's own (the Null Renderer
// unless told otherwise), in a graph without a clock unless asked for one.
class GrabberChain {
public:
    GrabberChain(IBaseFilter* source, bool withClock, REFCLSID rendererClass = CLSID_NullRenderer);

    // The connection's result; S_OK when the chain stands.
    HRESULT Connected() const { return connected_; }
    // Runs the graph and waits for EC_COMPLETE; false on timeout.
    bool PlayToEnd(DWORD timeoutMilliseconds);
    ComPtr<IMediaSeeking> GraphSeeking();

    SampleCollector collector;
    Graph graph;
    ComPtr<IBaseFilter> grabber;
    ComPtr<IBaseFilter> renderer;

private:
    HRESULT connected_ = E_FAIL;
};

// What DUMB renders itself for the file at `ansiPath`, with the loaders and
// the end at the first loop that the filter uses by default, in blocks of
// `blockFrames` from `startModule` (module time): the bytes, and the
// renderer's position after each block.
struct DirectRender {
    std::vector<BYTE> bytes;
    std::vector<long> positionsAfterBlocks;
};
DirectRender RenderWithDumb(const std::string& ansiPath, int bits, int channels, int sampleRate,
                            long blockFrames, long startModule = 0);

// DUMB's measured length of the module at `ansiPath`, in module time.
long MeasuredLength(const std::string& ansiPath);
