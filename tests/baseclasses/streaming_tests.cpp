// CSourceStream's worker and fill loop driven by Wine's filter graph manager
// into Wine's renderers and the recording sink.
#include "counter_source.h"
#include "critical_section.h"
#include "graph_test_support.h"
#include "recording_sink.h"

#include <evcode.h>
#include <qedit.h>
#include <vfwmsgs.h>

#include <memory>
#include <vector>

namespace {

// Bounds the waits for things that ought to happen, so a worker that hangs fails its test instead
// of blocking the whole run. A wait for something that must not happen uses a short time of its
// own.
constexpr DWORD kTimeoutMilliseconds = 10000;

// Watches what passes the Sample Grabber.
class GrabberCallback : public ISampleGrabberCB {
public:
    // Hands out the pointer without counting, which is consistent with AddRef and Release below:
    // both return constants, and no count decides this object's lifetime.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ISampleGrabberCB)) {
            *ppv = static_cast<ISampleGrabberCB*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the test's stack, longer than the graph.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    // Returns 1 rather than 0, so a caller that reads the result does not take the object for
    // destroyed.
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // Called during streaming, away from the test's own thread. It reads the buffer as
    // little-endian 16-bit words and expects each to equal the first: bytes 05 00 05 00 give 5 and
    // 5, so 5 is recorded, while 05 00 06 00 records -1. One entry goes into both vectors per
    // call, so equal indexes describe the same buffer.
    HRESULT STDMETHODCALLTYPE SampleCB(double /*time*/, IMediaSample* sample) override
    {
        BYTE* data = nullptr;
        const long length = sample->GetActualDataLength();
        // A buffer without a readable pointer or without one whole word counts as a broken
        // pattern, so data is not read below unless both hold.
        bool patternHolds = SUCCEEDED(sample->GetPointer(&data)) && length >= 2;
        const WORD first = patternHolds ? static_cast<WORD>(data[0] | (data[1] << 8)) : 0;
        // The bound n + 1 < length leaves out an odd last byte: with length 5 the words at 0 and 2
        // are compared and byte 4 is not read.
        for (long n = 0; patternHolds && n + 1 < length; n += 2) {
            patternHolds = static_cast<WORD>(data[n] | (data[n + 1] << 8)) == first;
        }
        ScopedLock lock(lock_);
        // The vector holds int rather than WORD so that -1 stays distinct from the valid counter
        // 65535.
        words.push_back(patternHolds ? first : -1);
        lengths.push_back(length);
        return S_OK;
    }
    // Not reached in these tests, because the callback is installed with method 0, which selects
    // SampleCB.
    HRESULT STDMETHODCALLTYPE BufferCB(double, BYTE*, long) override { return E_NOTIMPL; }

    CriticalSection lock_;
    std::vector<int> words; // each buffer's counter, -1 where the pattern broke
    std::vector<long> lengths;
};

class StreamingTest : public ComTest {
protected:
    // Releases the graph first, while the test still holds its own references to the filters, then
    // those references, and runs the base class's teardown only when no COM pointer of this
    // fixture is left.
    void TearDown() override
    {
        graph_.reset();
        sourceFilter_.Reset();
        sinkFilter_.Reset();
        renderer_.Reset();
        ComTest::TearDown();
    }

    // A graph with the counter source in it.
    void MakeGraph(const CounterSettings& settings, bool withClock = false)
    {
        graph_.reset(new Graph(withClock));
        source_ = CounterSource::Create(settings);
        ASSERT_NE(source_, nullptr);
        sourceFilter_ = Adopt(source_);
        ASSERT_EQ(graph_->builder->AddFilter(sourceFilter_.Get(), L"Counter source"), S_OK);
    }

    // Adds a filter of Wine's and connects `upstream` to its input pin;
    // gives its output pin, if any.
    ComPtr<IPin> AddAndConnect(IBaseFilter* filter, const wchar_t* name, IPin* upstream)
    {
        // EXPECT rather than ASSERT here: the function returns a value, and Google Test's ASSERT
        // macros work only in functions returning void.
        EXPECT_EQ(graph_->builder->AddFilter(filter, name), S_OK);
        ComPtr<IPin> input = FindPinByDirection(filter, PINDIR_INPUT);
        EXPECT_TRUE(input);
        // ConnectDirect puts no other filter between the two pins, and the null media type leaves
        // the choice of format to them. The test therefore knows exactly which filters the samples
        // pass.
        EXPECT_EQ(graph_->builder->ConnectDirect(upstream, input.Get(), nullptr), S_OK)
            << "connecting " << name;
        // Empty for a renderer, which has no output pin; the callers that add one ignore the
        // result.
        return FindPinByDirection(filter, PINDIR_OUTPUT);
    }

    // Wine's Null Renderer, connected straight to the counter source.
    void AddNullRenderer()
    {
        HRESULT hr = S_OK;
        renderer_ = CreateWineFilter(CLSID_NullRenderer, &hr);
        ASSERT_EQ(hr, S_OK);
        AddAndConnect(renderer_.Get(), L"Null Renderer", source_->Stream());
    }

    void AddRecordingSink(const SinkSettings& settings = SinkSettings())
    {
        sink_ = RecordingSink::Create(settings);
        ASSERT_NE(sink_, nullptr);
        sinkFilter_ = Adopt(sink_);
        AddAndConnect(sinkFilter_.Get(), L"Recording sink", source_->Stream());
    }

    // Runs the graph and gives the event code that ended the wait. S_FALSE from Run means the
    // change of state has not finished yet, which is normal while the first sample is on its way.
    // After a timeout the code is still 0, which differs from EC_COMPLETE, so the caller's
    // comparison fails as well. The graph is left running: the caller has to call Stop.
    long RunToCompletion()
    {
        const HRESULT hr = graph_->control->Run();
        EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
        long code = 0;
        EXPECT_EQ(graph_->events->WaitForCompletion(kTimeoutMilliseconds, &code), S_OK);
        return code;
    }

    std::unique_ptr<Graph> graph_;
    // A plain pointer for reading the stream's counters. It owns nothing; the object lives through
    // sourceFilter_ and the graph's reference. sink_ relates to sinkFilter_ in the same way.
    CounterSource* source_ = nullptr;
    ComPtr<IBaseFilter> sourceFilter_;
    RecordingSink* sink_ = nullptr;
    ComPtr<IBaseFilter> sinkFilter_;
    ComPtr<IBaseFilter> renderer_;
};

TEST_F(StreamingTest, PlaysIntoTheNullRendererUntilComplete)
{
    CounterSettings settings;
    settings.buffersToDeliver = 8;
    MakeGraph(settings);
    AddNullRenderer();

    // Completion depends on the end-of-stream that the worker sends after the eighth buffer;
    // without it the wait would time out.
    EXPECT_EQ(RunToCompletion(), EC_COMPLETE);
    EXPECT_EQ(graph_->control->Stop(), S_OK);

    CounterStream* stream = source_->Stream();
    // Read only after Stop, when the worker has ended, so the counters no longer change. One run
    // means one create, one start of play and one destroy.
    EXPECT_EQ(stream->buffersFilled, 8);
    EXPECT_EQ(stream->threadCreates, 1);
    EXPECT_EQ(stream->startPlays, 1);
    EXPECT_EQ(stream->threadDestroys, 1);
    EXPECT_EQ(stream->workerApartment, APTTYPE_MTA);
}

TEST_F(StreamingTest, SampleGrabberSeesEveryBufferInOrder)
{
    CounterSettings settings;
    settings.buffersToDeliver = 6;
    MakeGraph(settings);
    HRESULT hr = S_OK;
    ComPtr<IBaseFilter> grabberFilter = CreateWineFilter(CLSID_SampleGrabber, &hr);
    ASSERT_EQ(hr, S_OK);
    ComPtr<IBaseFilter> renderer = CreateWineFilter(CLSID_NullRenderer, &hr);
    ASSERT_EQ(hr, S_OK);
    GrabberCallback callback;
    ComPtr<ISampleGrabber> grabber;
    ASSERT_EQ(grabberFilter.As(&grabber), S_OK);
    // Method 0 asks for SampleCB, which gets the sample itself; 1 would ask for BufferCB.
    ASSERT_EQ(grabber->SetCallback(&callback, 0), S_OK);
    ComPtr<IPin> grabberOutput = AddAndConnect(grabberFilter.Get(), L"Sample Grabber", source_->Stream());
    ASSERT_TRUE(grabberOutput);
    AddAndConnect(renderer.Get(), L"Null Renderer", grabberOutput.Get());

    EXPECT_EQ(RunToCompletion(), EC_COMPLETE);
    EXPECT_EQ(graph_->control->Stop(), S_OK);
    // The graph keeps the grabber alive until TearDown, which runs after this function's locals
    // are gone. The grabber therefore has to let go of the pointer to callback here.
    grabber->SetCallback(nullptr, 0);

    // The vectors are read without the lock, since no sample arrives once the graph has stopped.
    // Comparing whole vectors catches a lost, repeated or reordered buffer as well as a broken
    // one.
    EXPECT_EQ(callback.words, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(callback.lengths, std::vector<long>(6, 4096));
}

TEST_F(StreamingTest, PlaysThroughTheDirectSoundRendererWhereThereIsOne)
{
    CounterSettings settings;
    settings.buffersToDeliver = 8; // 8 x 1024 frames: under 0.2 s of sound
    // The one test that asks for a graph with a clock: a sound renderer plays in real time.
    MakeGraph(settings, true);
    HRESULT hr = S_OK;
    ComPtr<IBaseFilter> renderer = CreateWineFilter(CLSID_DSoundRender, &hr);
    if (FAILED(hr)) {
        // A machine without a sound device is no failure of the stream, so the test is skipped
        // before anything is connected.
        GTEST_SKIP() << "no DirectSound renderer on this machine (0x" << std::hex << hr << ")";
    }
    AddAndConnect(renderer.Get(), L"DirectSound Renderer", source_->Stream());

    EXPECT_EQ(RunToCompletion(), EC_COMPLETE);
    EXPECT_EQ(graph_->control->Stop(), S_OK);
    EXPECT_EQ(source_->Stream()->buffersFilled, 8);
}

TEST_F(StreamingTest, StopsWhilePausedRendererHoldsASample)
{
    // Wine's Null Renderer blocks the worker in Receive while paused.
    CounterSettings settings;
    // Far more buffers than can leave while the renderer holds one, so the worker cannot simply
    // run to its end before Stop.
    settings.buffersToDeliver = 1000;
    MakeGraph(settings);
    AddNullRenderer();

    const HRESULT hr = graph_->control->Pause();
    EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
    OAFilterState state;
    // Pause may return before the graph is paused; GetState waits for the change to finish, so the
    // worker has delivered a sample by the time the count is checked.
    EXPECT_EQ(graph_->control->GetState(kTimeoutMilliseconds, &state), S_OK);
    EXPECT_EQ(state, State_Paused);
    EXPECT_LT(source_->Stream()->buffersFilled, 1000);

    // The worker has to get out of the blocked Receive for this to work. A destroy count of 1
    // after Stop shows that it did, and that it ended rather than being left behind.
    EXPECT_EQ(graph_->control->Stop(), S_OK);
    EXPECT_EQ(source_->Stream()->threadDestroys, 1);
}

TEST_F(StreamingTest, StopAndRunAgainContinuesWhereTheStreamStood)
{
    // The graph stops the sink before the source, so the buffer the worker
    // has in flight then may be refused by the stopped sink: a stop drops at
    // most that one, and the next run continues after it. The second case
    // stops the sink first on purpose, so that the refusal always happens.
    struct Case {
        const char* name;
        bool sinkStopsFirst;
    };
    const Case cases[] = {{"the graph stops both", false}, {"the sink stops first", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CounterSettings settings;
        // Large enough that the stream does not reach its end in either run, so each stop meets a
        // worker in mid-stream.
        settings.buffersToDeliver = 1000000;
        MakeGraph(settings);
        AddRecordingSink();

        HRESULT hr = graph_->control->Run();
        ASSERT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
        ASSERT_TRUE(sink_->WaitForSamples(10, kTimeoutMilliseconds));
        if (c.sinkStopsFirst) {
            ASSERT_EQ(sinkFilter_->Stop(), S_OK);
            // Waits until the worker has really met the stopped sink. Stopping the graph at once
            // could end the worker before it tried another delivery, and the refusal would again
            // depend on timing.
            ASSERT_TRUE(sink_->WaitForRefusalWhileStopped(kTimeoutMilliseconds));
        }
        ASSERT_EQ(graph_->control->Stop(), S_OK);
        // The number of accepted samples is also the counter expected next, since counters start
        // at 0: after 12 samples, 0 to 11 have arrived and 12 comes next.
        const size_t afterFirstRun = sink_->Samples().size();
        const std::vector<int> refusedAtStop = sink_->RefusedWhileStopped();
        // Gives a worker that wrongly outlived Stop time to deliver something, which the size
        // check after it would notice.
        Sleep(20);
        EXPECT_EQ(sink_->Samples().size(), afterFirstRun) << "samples arrived after Stop";
        EXPECT_EQ(source_->Stream()->threadDestroys, 1);
        ASSERT_LE(refusedAtStop.size(), 1u);
        if (c.sinkStopsFirst) {
            EXPECT_EQ(refusedAtStop.size(), 1u);
        }
        if (!refusedAtStop.empty()) {
            // The refused buffer must be the one directly after the last accepted: with 12 samples
            // taken, its counter is 12.
            EXPECT_EQ(refusedAtStop[0], static_cast<int>(afterFirstRun)) << "the buffer in flight";
        }

        hr = graph_->control->Run();
        ASSERT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
        // Counts from the first run's total, because the sink keeps its samples across the stop;
        // waiting for 10 alone would succeed at once.
        ASSERT_TRUE(sink_->WaitForSamples(afterFirstRun + 10, kTimeoutMilliseconds));
        ASSERT_EQ(graph_->control->Stop(), S_OK);

        const std::vector<SinkEvent> samples = sink_->Samples();
        for (size_t n = 0; n < samples.size(); ++n) {
            // From the second run on, the counters skip the refused buffer. With 12 samples in the
            // first run and one refused, sample 11 has counter 11 and sample 12 has counter 13;
            // with none refused, sample 12 has counter 12.
            const size_t counter = n < afterFirstRun ? n : n + refusedAtStop.size();
            // The buffers carry only 16 bits of the counter, so counter 65536 shows up as 0. The
            // start time below is checked against the full counter.
            ASSERT_EQ(samples[n].firstWord, static_cast<int>(counter & 0xFFFF)) << "sample " << n;
            // Start times go on from the first run instead of beginning again at 0: they are the
            // counter times the duration of one buffer, and a refused buffer leaves a gap of one
            // duration.
            ASSERT_EQ(samples[n].start,
                      static_cast<REFERENCE_TIME>(counter) * kCounterBufferDurationReference);
            ASSERT_TRUE(samples[n].syncPoint);
        }
        EXPECT_EQ(source_->Stream()->threadCreates, 2);
        EXPECT_EQ(source_->Stream()->threadDestroys, 2);
        // Ends the old graph before the next case. Left to MakeGraph, the new Graph would be
        // constructed while the old one still existed, because reset(new Graph) builds its
        // argument first.
        graph_.reset();
    }
}

TEST_F(StreamingTest, EndOfStreamFollowsTheLastBufferAndAgainAfterARestart)
{
    CounterSettings settings;
    settings.buffersToDeliver = 3;
    MakeGraph(settings);
    AddRecordingSink();

    EXPECT_EQ(RunToCompletion(), EC_COMPLETE);
    ASSERT_EQ(graph_->control->Stop(), S_OK);
    std::vector<SinkEvent> events = sink_->Events();
    // Three samples and the end-of-stream. The exact count also shows that starting a run sends no
    // flush or new segment to the sink.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events.back().kind, SinkEvent::Kind::EndOfStream);

    // The stream stands at its end: a new run ends it again at once.
    sink_->ClearEvents();
    const HRESULT hr = graph_->control->Run();
    EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
    // Wine's graph keeps the first run's completion signalled after Stop and
    // Run, so the end-of-stream itself is waited for.
    EXPECT_TRUE(sink_->WaitForEndOfStream(kTimeoutMilliseconds));
    long code = 0;
    EXPECT_EQ(graph_->events->WaitForCompletion(kTimeoutMilliseconds, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    ASSERT_EQ(graph_->control->Stop(), S_OK);
    events = sink_->Events();
    // Only the end-of-stream: the second run delivers no buffer, because the position in the
    // stream survives Stop.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SinkEvent::Kind::EndOfStream);
}

TEST_F(StreamingTest, FlushAndNewSegmentReachTheConnectedPinInOrder)
{
    CounterSettings settings;
    // The graph is never run here. The test calls the deliver methods from its own thread, so the
    // sink sees just these four events and no samples.
    settings.buffersToDeliver = 0;
    MakeGraph(settings);
    AddRecordingSink();

    CounterStream* stream = source_->Stream();
    EXPECT_EQ(stream->DeliverBeginFlush(), S_OK);
    EXPECT_EQ(stream->DeliverEndFlush(), S_OK);
    // Reference times count units of 100 nanoseconds: the segment goes from second 1 to second 5
    // at normal rate. Three different values show that none is swapped or dropped on the way.
    EXPECT_EQ(stream->DeliverNewSegment(10000000, 50000000, 1.0), S_OK);
    EXPECT_EQ(stream->DeliverEndOfStream(), S_OK);

    const std::vector<SinkEvent> events = sink_->Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, SinkEvent::Kind::BeginFlush);
    EXPECT_EQ(events[1].kind, SinkEvent::Kind::EndFlush);
    EXPECT_EQ(events[2].kind, SinkEvent::Kind::NewSegment);
    EXPECT_EQ(events[2].segmentStart, 10000000);
    EXPECT_EQ(events[2].segmentStop, 50000000);
    EXPECT_EQ(events[2].segmentRate, 1.0);
    EXPECT_EQ(events[3].kind, SinkEvent::Kind::EndOfStream);
}

TEST_F(StreamingTest, RefusedDeliveryEndsTheLoopUnlessTheSubclassGoesOn)
{
    struct Case {
        const char* name;
        bool goOn;
        std::vector<int> words;
        bool endOfStream;
    };
    // Six buffers, counters 0 to 5, and the sink refuses counter 2. If the loop ends there, 0 and
    // 1 have arrived and no end-of-stream follows. If the subclass goes on, 3, 4 and 5 still
    // arrive, then the end-of-stream; the refused buffer is not sent again.
    const Case cases[] = {
        {"the base ends the loop", false, {0, 1}, false},
        {"a subclass goes on", true, {0, 1, 3, 4, 5}, true},
    };
    for (const Case& c : cases) {
        CounterSettings settings;
        settings.buffersToDeliver = 6;
        settings.continueAfterDeliveryFailure = c.goOn;
        MakeGraph(settings);
        SinkSettings sinkSettings;
        sinkSettings.refuseSample = 2;
        // S_FALSE passes SUCCEEDED, so this case also shows that a delivery counts as failed on
        // any answer of this kind, not just on an error code.
        sinkSettings.refusal = S_FALSE; // what a flushing input pin answers
        AddRecordingSink(sinkSettings);

        const HRESULT hr = graph_->control->Run();
        ASSERT_TRUE(hr == S_OK || hr == S_FALSE) << c.name << std::hex << hr;
        // Where no end-of-stream is due, the wait has to run out to prove it, so it is kept to 200
        // milliseconds; otherwise it gets the full timeout and returns once the event is there.
        EXPECT_EQ(sink_->WaitForEndOfStream(c.endOfStream ? kTimeoutMilliseconds : 200), c.endOfStream)
            << c.name;
        ASSERT_EQ(graph_->control->Stop(), S_OK) << c.name;

        std::vector<int> words;
        for (const SinkEvent& sample : sink_->Samples()) {
            words.push_back(sample.firstWord);
        }
        EXPECT_EQ(words, c.words) << c.name;
        // One failure in both cases: the base stops at the first, and the subclass meets no second
        // one because the sink refuses a single sample.
        EXPECT_EQ(source_->Stream()->deliveryFailures, 1) << c.name;
        EXPECT_EQ(source_->Stream()->lastDeliveryFailure, S_FALSE) << c.name;
        graph_.reset();
    }
}

TEST_F(StreamingTest, FillFailureEndsTheStreamAndAbortsTheGraph)
{
    CounterSettings settings;
    settings.buffersToDeliver = 10;
    // Counted from 0: buffers 0, 1 and 2 are delivered and filling the fourth fails, which is why
    // the sink ends up with 3 samples.
    settings.failAtBuffer = 3;
    settings.failureCode = E_OUTOFMEMORY;
    MakeGraph(settings);
    AddRecordingSink();

    const HRESULT hr = graph_->control->Run();
    ASSERT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
    LONG_PTR reported = 0;
    // The first parameter of EC_ERRORABORT is the HRESULT that caused the abort, so the fill
    // function's own error code must come through unchanged.
    EXPECT_TRUE(graph_->WaitForEvent(EC_ERRORABORT, kTimeoutMilliseconds, &reported));
    EXPECT_EQ(static_cast<HRESULT>(reported), E_OUTOFMEMORY);
    // The sink gets its end-of-stream despite the failure, so a renderer downstream is not left
    // waiting for more data.
    EXPECT_TRUE(sink_->WaitForEndOfStream(kTimeoutMilliseconds));
    ASSERT_EQ(graph_->control->Stop(), S_OK);
    EXPECT_EQ(sink_->Samples().size(), 3u);
}

TEST_F(StreamingTest, FailingThreadCreationFailsPauseAndLeavesNothingRunning)
{
    CounterSettings settings;
    settings.threadCreateResult = E_ACCESSDENIED;
    MakeGraph(settings);
    AddRecordingSink();

    // Pauses the filter directly rather than through the graph, so the result is the filter's own.
    EXPECT_EQ(sourceFilter_->Pause(), E_ACCESSDENIED);
    // Starts at a value other than the expected one, so the check below cannot pass on an
    // untouched variable.
    FILTER_STATE state = State_Running;
    EXPECT_EQ(sourceFilter_->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
    CounterStream* stream = source_->Stream();
    // The refused create still counts as an attempt and is paired with a destroy, so what a
    // subclass set up before failing can be taken down.
    EXPECT_EQ(stream->threadCreates, 1);
    EXPECT_EQ(stream->threadDestroys, 1);
    // The allocator was given back: no sample can be had.
    IMediaSample* sample = nullptr;
    EXPECT_EQ(stream->GetDeliveryBuffer(&sample, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);

    // And a second attempt starts a new worker rather than hanging.
    EXPECT_EQ(sourceFilter_->Pause(), E_ACCESSDENIED);
    EXPECT_EQ(stream->threadCreates, 2);
}

TEST_F(StreamingTest, PinThatCannotStartStopsThePinsStartedBeforeIt)
{
    // No graph is involved: the pins are connected by hand and the filter is paused directly, so
    // graph_ stays empty throughout this test.
    CounterSource* source = CounterSource::Create(CounterSettings());
    ASSERT_NE(source, nullptr);
    sourceFilter_ = Adopt(source);
    HRESULT hr = S_OK;
    CounterStream* first = source->Stream();
    // Constructing the stream with the filter as its parent adds it as a second output pin, after
    // the one the filter already has. Only this second one is set to fail.
    auto* second = new CounterStream(&hr, source); // the filter deletes it
    ASSERT_EQ(hr, S_OK);
    second->threadCreateResult = E_ACCESSDENIED;

    ComPtr<IBaseFilter> sinks[2] = {Adopt(RecordingSink::Create()), Adopt(RecordingSink::Create())};
    CounterStream* streams[2] = {first, second};
    for (int n = 0; n < 2; ++n) {
        ComPtr<IPin> input = FindPinByDirection(sinks[n].Get(), PINDIR_INPUT);
        ASSERT_EQ(streams[n]->Connect(input.Get(), nullptr), S_OK);
    }

    // The first pin has started its worker by the time the second fails. Its destroy count of 1
    // shows that the failed Pause stopped it again, although that pin itself had no error.
    EXPECT_EQ(sourceFilter_->Pause(), E_ACCESSDENIED);
    EXPECT_EQ(first->threadCreates, 1);
    EXPECT_EQ(first->threadDestroys, 1);
    EXPECT_EQ(second->threadDestroys, 1);

    // Without a graph nobody else breaks the connections. Connected pins hold references to each
    // other, so both sides must be disconnected or source and sinks would keep one another alive.
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(streams[n]->Disconnect(), S_OK);
        EXPECT_EQ(FindPinByDirection(sinks[n].Get(), PINDIR_INPUT)->Disconnect(), S_OK);
    }
}

TEST_F(StreamingTest, RemovedFilterIsDestroyedWithItsLastReference)
{
    CounterSettings settings;
    settings.buffersToDeliver = 2;
    MakeGraph(settings);
    AddNullRenderer();
    EXPECT_EQ(RunToCompletion(), EC_COMPLETE);
    ASSERT_EQ(graph_->control->Stop(), S_OK);

    // A counter shared by all sources, earlier tests' included, so only the difference says
    // anything about this one.
    const int destroyedBefore = CounterSource::destroyed;
    // Removal drops the graph's reference and breaks the connection on both sides, which the
    // renderer's pin confirms below. The source itself lives on through sourceFilter_.
    ASSERT_EQ(graph_->builder->RemoveFilter(sourceFilter_.Get()), S_OK);
    ComPtr<IPin> upstream;
    EXPECT_EQ(FindPinByDirection(renderer_.Get(), PINDIR_INPUT)->ConnectedTo(upstream.Receive()),
              VFW_E_NOT_CONNECTED);
    // The last reference goes here and the source is deleted; source_ must not be used after this
    // line.
    sourceFilter_.Reset();
    EXPECT_EQ(CounterSource::destroyed, destroyedBefore + 1);
}

} // namespace
