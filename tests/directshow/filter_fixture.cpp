/*
 * Builds what the filter tests run on: module files on disk, filters made and loaded without
 * registration, and graphs that carry the filter's output to a collector. GrabberChain connects
 * source, Sample Grabber and renderer; while the graph runs, the grabber calls SampleCollector on
 * the streaming thread, and the test's thread reads copies under the collector's lock.
 * PlayedFromLast then cuts the collected bytes at a chosen sample, so that they can be compared
 * with what RenderWithDumb gets from DUMB for the same file. Most helpers report trouble through
 * EXPECT and still return, so a caller may receive an empty pointer.
 */
#include "filter_fixture.h"

#include "dumb_reference.h"
#include "system_code_page.h"

#include <uuids.h>

#include <algorithm>

std::wstring Widen(const std::string& ansi)
{
    return fixtures::WideFromAnsi(ansi);
}

std::wstring FilterTest::Write(const module_writer::ModuleDescription& description, const std::string& name)
{
    return Widen(module_writer::WriteModuleFile(description, folder_.Path(),
                                                name + module_writer::ExtensionOf(description.format)));
}

std::string FilterTest::AnsiPath(const std::wstring& path) const
{
    // The -1 makes the length count the terminator: "a.it" gives 5, and the resize below cuts it
    // to 4. A failed conversion gives 0, so the buffer is one character long and the result is an
    // empty string.
    const int length = WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(length > 0 ? length : 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, &ansi[0], length, nullptr, nullptr);
    ansi.resize(ansi.size() - 1);
    return ansi;
}

ComPtr<IBaseFilter> FilterTest::NewFilter()
{
    HRESULT created = E_UNEXPECTED;
    CUnknown* filter = ModuleSourceFilter::CreateInstance(nullptr, &created);
    EXPECT_EQ(created, S_OK);
    ComPtr<IBaseFilter> baseFilter;
    if (filter != nullptr) {
        // The non-delegating query takes the reference that the returned ComPtr owns; the raw
        // CUnknown pointer is not released separately.
        EXPECT_EQ(filter->NonDelegatingQueryInterface(IID_IBaseFilter, baseFilter.ReceiveVoid()), S_OK);
    }
    return baseFilter;
}

ComPtr<IBaseFilter> FilterTest::LoadedFilter(const std::wstring& path)
{
    ComPtr<IBaseFilter> filter = NewFilter();
    ComPtr<IFileSourceFilter> source;
    EXPECT_EQ(filter.As(&source), S_OK);
    if (source) {
        EXPECT_EQ(source->Load(path.c_str(), nullptr), S_OK);
    }
    return filter;
}

ComPtr<IMediaSeeking> FilterTest::PinSeeking(IBaseFilter* filter)
{
    ComPtr<IMediaSeeking> seeking;
    ComPtr<IPin> pin = Output(filter);
    EXPECT_TRUE(pin);
    if (pin) {
        EXPECT_EQ(pin.As(&seeking), S_OK);
    }
    return seeking;
}

module_writer::ModuleDescription ShortModule(module_writer::ModuleFormat format, double seconds)
{
    constexpr int kSpeed = 3;
    constexpr int kTempo = 250;
    // A tick lasts 2.5 / tempo seconds, here 0.01, and a row has 3 ticks. 0.2 seconds is 6.67
    // rows, rounded to 7; a time too short for a row still gives 1.
    const int rows = std::max(1, static_cast<int>(seconds / (kSpeed * 2.5 / kTempo) + 0.5));
    return module_writer::SimpleModule(format, rows, kSpeed, kTempo);
}

HRESULT ConnectStraight(Graph& graph, IBaseFilter* source, IBaseFilter* sink, IPin* sinkInput)
{
    // Both filters must be in the graph before ConnectDirect can join their pins. The null media
    // type leaves the pins to agree on one.
    EXPECT_EQ(graph.builder->AddFilter(source, L"Tralmo"), S_OK);
    EXPECT_EQ(graph.builder->AddFilter(sink, L"Sink"), S_OK);
    return graph.builder->ConnectDirect(FindPinByDirection(source, PINDIR_OUTPUT).Get(), sinkInput, nullptr);
}

HRESULT STDMETHODCALLTYPE SampleCollector::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(ISampleGrabberCB))) {
        *ppv = static_cast<ISampleGrabberCB*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE SampleCollector::SampleCB(double /*sampleTime*/, IMediaSample* sample)
{
    // The marks are taken before the test's callback runs, and the callback runs outside the lock,
    // so one that blocks does not hold up Samples or Bytes on another thread.
    const SinkEvent grabbed = SinkEvent::Describe(sample);
    if (onSample) {
        onSample();
    }
    BYTE* data = nullptr;
    const bool hasData = SUCCEEDED(sample->GetPointer(&data));
    // One lock covers both lists, so a reader never sees a sample's marks while its bytes are
    // being added.
    ScopedLock lock(lock_);
    samples_.push_back(grabbed);
    if (hasData) {
        bytes_.insert(bytes_.end(), data, data + grabbed.lengthBytes);
    }
    return S_OK;
}

std::vector<SinkEvent> SampleCollector::Samples()
{
    ScopedLock lock(lock_);
    return samples_;
}

std::vector<BYTE> SampleCollector::Bytes()
{
    ScopedLock lock(lock_);
    return bytes_;
}

void SampleCollector::Clear()
{
    ScopedLock lock(lock_);
    samples_.clear();
    bytes_.clear();
}

bool SampleCollector::WaitForSamples(size_t count, DWORD timeoutMilliseconds)
{
    const DWORD started = GetTickCount();
    while (Samples().size() < count) {
        // The unsigned difference stays right when the tick count wraps to 0. The count of samples
        // is tested first, so a timeout of 0 succeeds if enough have arrived.
        if (GetTickCount() - started >= timeoutMilliseconds) {
            return false;
        }
        Sleep(5);
    }
    return true;
}

PlayedSince PlayedFromLast(SampleCollector& collector, const std::function<bool(const SinkEvent&)>& starts)
{
    // Samples are copied before bytes: if another arrives in between, the bytes merely have a
    // longer tail and the offsets below still fit.
    const std::vector<SinkEvent> samples = collector.Samples();
    const std::vector<BYTE> bytes = collector.Bytes();
    PlayedSince played;
    size_t offsetBytes = 0;
    size_t runningBytes = 0;
    for (const SinkEvent& sample : samples) {
        // A later match replaces an earlier one. With lengths 100, 50 and 70 and matches on the
        // first and third, the offset ends at 150 and the last 70 bytes are returned.
        if (starts(sample)) {
            played.found = true;
            played.first = sample;
            offsetBytes = runningBytes;
        }
        runningBytes += static_cast<size_t>(sample.lengthBytes);
    }
    if (played.found) {
        played.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offsetBytes), bytes.end());
    }
    return played;
}

GrabberChain::GrabberChain(IBaseFilter* source, bool withClock, REFCLSID rendererClass) : graph(withClock)
{
    HRESULT hr = E_FAIL;
    grabber = CreateWineFilter(CLSID_SampleGrabber, &hr);
    EXPECT_EQ(hr, S_OK) << "no Sample Grabber";
    // The creation result goes into connected_, so a renderer that cannot be made shows up in
    // Connected.
    renderer = CreateWineFilter(rendererClass, &connected_);
    if (FAILED(connected_) || !grabber || !graph.builder) {
        return;
    }
    ComPtr<ISampleGrabber> grabbing;
    EXPECT_EQ(grabber.As(&grabbing), S_OK);
    // 0 selects SampleCB, which receives the sample itself with its times; the collector does not
    // implement BufferCB.
    const int kCallSampleCB = 0;
    EXPECT_EQ(grabbing->SetCallback(&collector, kCallSampleCB), S_OK);
    EXPECT_EQ(grabbing->SetBufferSamples(FALSE), S_OK);

    EXPECT_EQ(graph.builder->AddFilter(source, L"Tralmo"), S_OK);
    EXPECT_EQ(graph.builder->AddFilter(grabber.Get(), L"Grabber"), S_OK);
    EXPECT_EQ(graph.builder->AddFilter(renderer.Get(), L"Renderer"), S_OK);
    connected_ = graph.builder->ConnectDirect(FindPinByDirection(source, PINDIR_OUTPUT).Get(),
                                              FindPinByDirection(grabber.Get(), PINDIR_INPUT).Get(), nullptr);
    // The grabber's input is connected first, because its output offers the type agreed there. A
    // failure here is kept as the result.
    if (SUCCEEDED(connected_)) {
        connected_ =
            graph.builder->ConnectDirect(FindPinByDirection(grabber.Get(), PINDIR_OUTPUT).Get(),
                                         FindPinByDirection(renderer.Get(), PINDIR_INPUT).Get(), nullptr);
    }
}

bool GrabberChain::PlayToEnd(DWORD timeoutMilliseconds)
{
    if (FAILED(graph.control->Run())) {
        return false;
    }
    return graph.WaitForEvent(EC_COMPLETE, timeoutMilliseconds);
}

ComPtr<IMediaSeeking> GrabberChain::GraphSeeking()
{
    ComPtr<IMediaSeeking> seeking;
    EXPECT_EQ(graph.builder.As(&seeking), S_OK);
    return seeking;
}

DirectRender RenderWithDumb(const std::string& ansiPath, int bits, int channels, int sampleRate,
                            long blockFrames, long startModule)
{
    fixtures::DumbReferenceSettings settings;
    settings.bits = bits;
    settings.channels = channels;
    settings.sampleRate = sampleRate;
    settings.blockFrames = blockFrames;
    settings.startModule = startModule;
    // A file that DUMB refuses fails the test, but whatever the reference holds is still returned.
    fixtures::DumbReference reference = fixtures::RenderWithDumbReference(ansiPath, settings);
    EXPECT_TRUE(reference.loaded) << "DUMB does not load " << ansiPath;
    return {std::move(reference.bytes), std::move(reference.positionsAfterBlocks)};
}

long MeasuredLength(const std::string& ansiPath)
{
    const long length = fixtures::DumbMeasuredLength(ansiPath);
    // A negative length means that the module did not load; it is returned as it is.
    EXPECT_GE(length, 0) << "DUMB does not load " << ansiPath;
    return length;
}
