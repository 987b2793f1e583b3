// Seeks while a stream stands: through the pin and through the graph, from
// every state, with and without a clock. What a seek must leave downstream:
// a flush, a new segment, then samples from the new position, the first one
// marked as a discontinuity, and in time the end of the stream.
#include "filter_fixture.h"
#include "holding_sink.h"
#include "pcm_comparison.h"
#include "recording_sink.h"

#include <uuids.h>
#include <vfwmsgs.h>

#include <atomic>
#include <thread>

namespace {

using module_writer::ModuleFormat;

// One second in reference time, which counts units of 100 ns.
constexpr LONGLONG kSecond = 10000000;
// With the return-time flag the call overwrites the requested position with the one the renderer
// took, which SeekTo hands to its caller.
constexpr DWORD kReturning = AM_SEEKING_AbsolutePositioning | AM_SEEKING_ReturnTime;

// Seeks `seeking` to `position`; the position the renderer took.
LONGLONG SeekTo(IMediaSeeking* seeking, LONGLONG position)
{
    LONGLONG current = position;
    EXPECT_EQ(seeking->SetPositions(&current, kReturning, nullptr, AM_SEEKING_NoPositioning), S_OK);
    return current;
}

// Rounds down to the module time the renderer takes for a seek: 5000000 / 152 gives 32894, which
// is 4999888 in reference time, 112 below the request.
long ModuleTimeOf(LONGLONG reference)
{
    return static_cast<long>(reference / 152);
}

// Checks what a recording shows from its last flush on: the flush, the new
// segment from `requested` to `stop` at rate 1, then the samples from the
// renderer's new position `returned`. `expectedMediaStops` are the media
// stops DUMB gives for the blocks from there; an end-of-stream follows them.
void ExpectSeekRecorded(const std::vector<SinkEvent>& events, LONGLONG requested, LONGLONG returned,
                        LONGLONG stop, const std::vector<long>& positionsAfterBlocks)
{
    // The size stands for no flush found, and then the assertion after the loop fails. The loop
    // does not stop at the first match, so flushes of earlier seeks are passed over.
    size_t flush = events.size();
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == SinkEvent::Kind::BeginFlush) {
            flush = i;
        }
    }
    ASSERT_LT(flush + 2, events.size()) << "no flush and new segment recorded";
    EXPECT_EQ(events[flush + 1].kind, SinkEvent::Kind::EndFlush);
    const SinkEvent& segment = events[flush + 2];
    ASSERT_EQ(segment.kind, SinkEvent::Kind::NewSegment);
    // The segment starts at the position asked for, not the rounded one; the rounded one appears
    // only in the media times of the samples.
    EXPECT_EQ(segment.segmentStart, requested);
    EXPECT_EQ(segment.segmentStop, stop);
    EXPECT_EQ(segment.segmentRate, 1.0);

    // Two clocks are followed. Sample times start again at 0 with the new segment, while media
    // times continue from the new module position. Each sample must begin exactly where the one
    // before it ended on both.
    LONGLONG sampleTime = 0;
    LONGLONG mediaTime = returned;
    size_t block = 0;
    size_t next = flush + 3;
    for (; next < events.size() && events[next].kind == SinkEvent::Kind::Sample; ++next, ++block) {
        const SinkEvent& sample = events[next];
        SCOPED_TRACE(block);
        // Only the first sample after the flush carries the mark; on a later one it would announce
        // a gap that is not there.
        EXPECT_EQ(sample.discontinuity, block == 0);
        EXPECT_TRUE(sample.syncPoint);
        EXPECT_EQ(sample.start, sampleTime);
        EXPECT_EQ(sample.mediaStart, mediaTime);
        sampleTime = sample.stop;
        mediaTime = sample.mediaStop;
        // Guards the vector when more samples came than expected; the surplus is reported by the
        // count after the loop.
        if (block < positionsAfterBlocks.size()) {
            EXPECT_EQ(sample.mediaStop, static_cast<LONGLONG>(positionsAfterBlocks[block]) * 152);
        }
    }
    EXPECT_EQ(block, positionsAfterBlocks.size()) << "samples from the new position";
    ASSERT_LT(next, events.size());
    EXPECT_EQ(events[next].kind, SinkEvent::Kind::EndOfStream);
}

class SeekingStreams : public FilterTest {
protected:
    // Our filter and a recording sink, connected in a graph without a clock.
    void Build(const module_writer::ModuleDescription& description)
    {
        path_ = Write(description);
        // Loading happens here, so a test that changes a setting must do so before it calls Build.
        source_ = LoadedFilter(path_);
        sink_ = RecordingSink::Create();
        sinkFilter_ = Adopt(sink_);
        ASSERT_EQ(ConnectStraight(graph_, source_.Get(), sinkFilter_.Get(), sink_->InputPin()), S_OK);
        seeking_ = PinSeeking(source_.Get());
    }
    // The graph is stopped before the references are dropped, so no streaming goes on while its
    // parts are released. The check is needed because a test may fail before Build has filled
    // graph_.
    void TearDown() override
    {
        if (graph_.control) {
            graph_.control->Stop();
        }
        seeking_.Reset();
        graph_.events.Reset();
        graph_.control.Reset();
        graph_.builder.Reset();
        sinkFilter_.Reset();
        source_.Reset();
        FilterTest::TearDown();
    }
    LONGLONG Duration()
    {
        LONGLONG duration = 0;
        EXPECT_EQ(seeking_->GetDuration(&duration), S_OK);
        return duration;
    }
    // The reference for a seek: the same file rendered directly with DUMB from the rounded
    // position, giving the module position after each block. Multiplied by 152 these are the media
    // stops the samples must show.
    std::vector<long> BlocksFrom(LONGLONG position)
    {
        return RenderWithDumb(AnsiPath(path_), 16, 2, 44100, 4096, ModuleTimeOf(position))
            .positionsAfterBlocks;
    }

    std::wstring path_;
    ComPtr<IBaseFilter> source_;
    // A plain pointer to the object that sinkFilter_ refers to, kept for the sink's own methods;
    // it is of no use once sinkFilter_ is reset.
    RecordingSink* sink_ = nullptr;
    ComPtr<IBaseFilter> sinkFilter_;
    ComPtr<IMediaSeeking> seeking_;
    Graph graph_;
};

TEST_F(SeekingStreams, ASeekFromEveryStateIsFlushedAnnouncedAndPlayedOnToTheEnd)
{
    Build(ShortModule(ModuleFormat::It, 1.0));
    const LONGLONG requested = kSecond / 2;
    const std::vector<long> blocks = BlocksFrom(requested);
    // At least two blocks are needed, or the check that later samples carry no discontinuity would
    // have nothing to look at.
    ASSERT_GT(blocks.size(), 1u);

    // Stopped: the flush and the new segment go down at once, the samples
    // once the graph runs.
    LONGLONG returned = SeekTo(seeking_.Get(), requested);
    EXPECT_EQ(returned, requested / 152 * 152);
    // The filter is stopped, so the seek may send its flush and segment but no data yet.
    EXPECT_TRUE(sink_->Samples().empty());
    ASSERT_TRUE(SUCCEEDED(graph_.control->Run()));
    ASSERT_TRUE(sink_->WaitForEndOfStream(5000));
    {
        SCOPED_TRACE("stopped");
        ExpectSeekRecorded(sink_->Events(), requested, returned, Duration(), blocks);
    }

    // Running, after the end: the stream starts again from the new position.
    sink_->ClearEvents();
    // The graph was not stopped after the end of the stream, so the seek alone has to set the
    // worker going again; no Run follows.
    returned = SeekTo(seeking_.Get(), requested);
    ASSERT_TRUE(sink_->WaitForEndOfStream(5000)) << "a seek after the end did not play on";
    {
        SCOPED_TRACE("running");
        ExpectSeekRecorded(sink_->Events(), requested, returned, Duration(), blocks);
    }

    // Paused, after the end.
    ASSERT_TRUE(SUCCEEDED(graph_.control->Pause()));
    // Cleared before the seek and not after it, because the flush and the new segment are recorded
    // while the seek is under way.
    sink_->ClearEvents();
    returned = SeekTo(seeking_.Get(), requested);
    ASSERT_TRUE(sink_->WaitForEndOfStream(5000));
    {
        SCOPED_TRACE("paused");
        ExpectSeekRecorded(sink_->Events(), requested, returned, Duration(), blocks);
    }
}

TEST_F(SeekingStreams, ANewSegmentEndsAtTheLengthEvenWhenItWasNotMeasured)
{
    SetSetting("InitialRunthrough", 0);
    Build(ShortModule(ModuleFormat::It, 0.5));
    SeekTo(seeking_.Get(), kSecond / 10);
    // The graph has not run, so the seek leaves just three events: the start of the flush, its end
    // and the new segment. The unmeasured length of -1 arrives as a segment stop of -152.
    const std::vector<SinkEvent> events = sink_->Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].kind, SinkEvent::Kind::NewSegment);
    EXPECT_EQ(events[2].segmentStop, -152);
}

TEST_F(SeekingStreams, ManySeeksInQuickSuccessionEachLeaveAWellFormedStream)
{
    // A module that loops for ever keeps the worker streaming throughout.
    SetSetting("LoopedPlayback", 1);
    Build(module_writer::LoopingModule(ModuleFormat::It, 16, 3, 250));
    ASSERT_TRUE(SUCCEEDED(graph_.control->Run()));
    ASSERT_TRUE(sink_->WaitForSamples(4, 5000));

    std::vector<LONGLONG> returned;
    for (int i = 0; i < 60; ++i) {
        // The targets jump back and forth within the first 400 ms: i = 1 gives 319 ms, i = 2 gives
        // 238 ms. Each returned position is kept in order, to be matched with the segments later.
        returned.push_back(SeekTo(seeking_.Get(), (i * 7919 % 400) * kSecond / 1000));
        // A short pause after every third seek lets the worker get going at times, while the other
        // seeks follow at once and meet it at different stages.
        if (i % 3 == 0) {
            Sleep(1);
        }
    }
    // Counted after the last seek, so the four further samples show that the worker outlived all
    // of them.
    const size_t before = sink_->Samples().size();
    ASSERT_TRUE(sink_->WaitForSamples(before + 4, 5000)) << "streaming stopped";
    // Stopping first means the recording no longer grows when it is read for the checks below.
    EXPECT_EQ(graph_.control->Stop(), S_OK);

    // After every new segment, the first sample is the new position's.
    const std::vector<SinkEvent> events = sink_->Events();
    size_t segments = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind != SinkEvent::Kind::NewSegment) {
            continue;
        }
        SCOPED_TRACE(segments);
        // More segments than seeks would read past the returned positions.
        ASSERT_LT(segments, returned.size());
        // The nth new segment belongs to the nth seek. The count is already raised here, so below
        // it equals the number of seeks only for the last segment.
        const LONGLONG position = returned[segments++];
        // A later seek may flush before any sample of this segment came;
        // the last segment must have its samples.
        ASSERT_LT(i + 1, events.size()) << "nothing after the last new segment";
        const SinkEvent& next = events[i + 1];
        // Only a segment that is not the last may be followed directly by another flush.
        if (next.kind == SinkEvent::Kind::BeginFlush && segments < returned.size()) {
            continue;
        }
        ASSERT_EQ(next.kind, SinkEvent::Kind::Sample) << "after the new segment at " << position;
        EXPECT_TRUE(next.discontinuity);
        EXPECT_EQ(next.start, 0);
        EXPECT_EQ(next.mediaStart, position);
    }
    // Fewer segments than seeks would mean that a seek succeeded without announcing itself
    // downstream.
    EXPECT_EQ(segments, returned.size());
    // Two samples in a row with no event between them belong to one uninterrupted stretch, so the
    // second must join the first without a gap or a mark.
    for (size_t i = 1; i < events.size(); ++i) {
        if (events[i].kind == SinkEvent::Kind::Sample && events[i - 1].kind == SinkEvent::Kind::Sample) {
            EXPECT_FALSE(events[i].discontinuity) << i;
            EXPECT_EQ(events[i].start, events[i - 1].stop) << i;
        }
    }
}

// A renderer that holds the sample it has while paused, as the flushes of
// a seek find it: the delivery they refuse must not end the stream.
class HeldDelivery : public FilterTest {};

TEST_F(HeldDelivery, ASeekReleasingAHeldSampleLeavesTheWorkerStreaming)
{
    const std::wstring path = Write(ShortModule(ModuleFormat::It, 1.0));
    // Each result the sink may give for the held delivery is tried with a new filter and graph, so
    // that no state carries over.
    for (const HRESULT refusal : {S_FALSE, VFW_E_WRONG_STATE, E_FAIL}) {
        SCOPED_TRACE(testing::Message() << std::hex << refusal);
        ComPtr<IBaseFilter> source = LoadedFilter(path);
        HoldingSink* sink = HoldingSink::Create(refusal);
        ComPtr<IBaseFilter> sinkFilter = Adopt(sink);
        Graph graph;
        ASSERT_EQ(ConnectStraight(graph, source.Get(), sinkFilter.Get(), sink->InputPin()), S_OK);

        ASSERT_TRUE(SUCCEEDED(graph.control->Pause()));
        // The seek must find a sample already held by the sink; without this wait it could come
        // before the first delivery and test nothing.
        ASSERT_TRUE(sink->WaitForSamples(1, 5000));
        ComPtr<IMediaSeeking> seeking = PinSeeking(source.Get());
        const LONGLONG requested = kSecond / 4;
        const LONGLONG returned = SeekTo(seeking.Get(), requested);
        // The count includes the held sample, so the second one is the first from the new
        // position.
        ASSERT_TRUE(sink->WaitForSamples(2, 5000)) << "the seek ended the stream";

        const std::vector<SinkEvent> events = sink->Events();
        // The order proves the sequence: the held sample, both halves of the flush, the new
        // segment, and then the first sample after the seek at index 4.
        ASSERT_GE(events.size(), 5u);
        EXPECT_EQ(events[0].kind, SinkEvent::Kind::Sample);
        EXPECT_EQ(events[1].kind, SinkEvent::Kind::BeginFlush);
        EXPECT_EQ(events[2].kind, SinkEvent::Kind::EndFlush);
        EXPECT_EQ(events[3].kind, SinkEvent::Kind::NewSegment);
        ASSERT_EQ(events[4].kind, SinkEvent::Kind::Sample);
        EXPECT_TRUE(events[4].discontinuity);
        EXPECT_EQ(events[4].start, 0);
        EXPECT_EQ(events[4].mediaStart, returned);

        ASSERT_TRUE(SUCCEEDED(graph.control->Run()));
        EXPECT_TRUE(graph.WaitForEvent(EC_COMPLETE, 5000));
        const std::vector<long> blocks =
            RenderWithDumb(AnsiPath(path), 16, 2, 44100, 4096, ModuleTimeOf(requested)).positionsAfterBlocks;
        size_t samplesAfterSeek = 0;
        // Counting starts at that first new sample. Equality with DUMB's number of blocks shows
        // that the refused delivery neither cost nor repeated a block.
        for (size_t i = 4; i < sink->Events().size(); ++i) {
            samplesAfterSeek += sink->Events()[i].kind == SinkEvent::Kind::Sample ? 1 : 0;
        }
        EXPECT_EQ(samplesAfterSeek, blocks.size());
        EXPECT_EQ(graph.control->Stop(), S_OK);
    }
}

TEST_F(HeldDelivery, ManySeeksWhilePausedEachReleaseTheHeldSample)
{
    ComPtr<IBaseFilter> source = LoadedFilter(Write(ShortModule(ModuleFormat::It, 1.0)));
    HoldingSink* sink = HoldingSink::Create();
    ComPtr<IBaseFilter> sinkFilter = Adopt(sink);
    Graph graph;
    ASSERT_EQ(ConnectStraight(graph, source.Get(), sinkFilter.Get(), sink->InputPin()), S_OK);
    ASSERT_TRUE(SUCCEEDED(graph.control->Pause()));
    ComPtr<IMediaSeeking> seeking = PinSeeking(source.Get());
    // Cycles through 0 to 0.7 s without waiting, so a seek may come before or after the worker has
    // delivered again.
    for (int i = 0; i < 40; ++i) {
        SeekTo(seeking.Get(), (i % 8) * kSecond / 10);
    }
    const LONGLONG last = SeekTo(seeking.Get(), kSecond / 2);
    ASSERT_TRUE(sink->WaitForSamples(1, 5000));
    ASSERT_TRUE(SUCCEEDED(graph.control->Run()));
    EXPECT_TRUE(graph.WaitForEvent(EC_COMPLETE, 5000));
    EXPECT_EQ(graph.control->Stop(), S_OK);

    // The last flush leaves only the last position's samples.
    const std::vector<SinkEvent> events = sink->Events();
    size_t lastSegment = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == SinkEvent::Kind::NewSegment) {
            lastSegment = i;
        }
    }
    // Ensures that an event follows the last segment before the checks look at it.
    ASSERT_LT(lastSegment + 1, events.size());
    EXPECT_EQ(events[lastSegment + 1].mediaStart, last);
    EXPECT_TRUE(events[lastSegment + 1].discontinuity);
}

// Seeks through the graph's own IMediaSeeking, which reaches the pin
// through the renderer: what follows must be the module from the new
// position, byte for byte, to EC_COMPLETE.
class GraphSeeking : public FilterTest {
protected:
    // Checks the collected samples from the last discontinuity on against
    // DUMB's rendering from `requested`.
    void ExpectPlayedFrom(SampleCollector& collector, LONGLONG requested, LONGLONG returned)
    {
        // Takes the last marked sample, not the first, because a recording may still hold what was
        // played before the seek.
        const PlayedSince played =
            PlayedFromLast(collector, [](const SinkEvent& sample) { return sample.discontinuity; });
        ASSERT_TRUE(played.found) << "no sample marked as a discontinuity";
        EXPECT_EQ(played.first.start, 0);
        EXPECT_EQ(played.first.mediaStart, returned);
        // Rendering from the requested position serves as well as from the returned one, as both
        // come to the same module time.
        const DirectRender direct =
            RenderWithDumb(AnsiPath(path_), 16, 2, 44100, 4096, ModuleTimeOf(requested));
        // Compared apart from the content, so a stream that is too short or too long is reported
        // with both sizes.
        EXPECT_EQ(played.bytes.size(), direct.bytes.size());
        EXPECT_TRUE(fixtures::SamePcm(played.bytes, direct.bytes)) << "not the module from the new position";
    }

    // Seeks `chain` through the graph to 0.8 s and plays on to EC_COMPLETE
    // (runs it first unless `running`); what arrives must be the module from there.
    void SeekAndPlayToTheEnd(GrabberChain& chain, bool running)
    {
        // 8000000 is not a multiple of 152, so the renderer must take 7999912, that is 52631 *
        // 152.
        const LONGLONG requested = kSecond * 8 / 10;
        const LONGLONG returned = SeekTo(chain.GraphSeeking().Get(), requested);
        EXPECT_EQ(returned, requested / 152 * 152);
        // A running graph needs only the wait; a stopped or paused one must be started, which
        // PlayToEnd does.
        if (running) {
            ASSERT_TRUE(chain.graph.WaitForEvent(EC_COMPLETE, 5000)) << "no EC_COMPLETE after the seek";
        } else {
            ASSERT_TRUE(chain.PlayToEnd(5000)) << "no EC_COMPLETE after the seek";
        }
        ExpectPlayedFrom(chain.collector, requested, returned);
    }

    // Each test sets this before it seeks, since ExpectPlayedFrom renders the file anew for its
    // comparison.
    std::wstring path_;
};

// With a clock the renderer waits for each sample's time: those cases play
// in real time, a second or so each.
TEST_F(GraphSeeking, FromEveryStateWithAndWithoutAClock)
{
    path_ = Write(ShortModule(ModuleFormat::It, 1.2));
    // Running without a clock is not among the cases: nothing paces the samples there, and the
    // module could be over before the seek. A seek after the end has its own test.
    const struct {
        const char* name;
        bool clock;
        FILTER_STATE state;
    } cases[] = {
        {"no clock, stopped", false, State_Stopped}, {"no clock, paused", false, State_Paused},
        {"clock, stopped", true, State_Stopped},     {"clock, paused", true, State_Paused},
        {"clock, running", true, State_Running},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IBaseFilter> source = LoadedFilter(path_);
        GrabberChain chain(source.Get(), c.clock);
        ASSERT_EQ(chain.Connected(), S_OK);
        if (c.state == State_Paused) {
            ASSERT_TRUE(SUCCEEDED(chain.graph.control->Pause()));
            // Makes sure that data has reached the grabber, so the seek has something from the old
            // position to replace.
            ASSERT_TRUE(chain.collector.WaitForSamples(1, 5000));
        } else if (c.state == State_Running) {
            ASSERT_TRUE(SUCCEEDED(chain.graph.control->Run()));
            // Lets about 0.3 s of the 1.2 s play, so the seek to 0.8 s comes in the middle of the
            // module.
            Sleep(300);
        }
        SeekAndPlayToTheEnd(chain, c.state == State_Running);
    }
}

TEST_F(GraphSeeking, AfterTheEndPlaysTheModuleAgain)
{
    path_ = Write(ShortModule(ModuleFormat::It, 0.5));
    ComPtr<IBaseFilter> source = LoadedFilter(path_);
    GrabberChain chain(source.Get(), false);
    ASSERT_EQ(chain.Connected(), S_OK);
    ASSERT_TRUE(chain.PlayToEnd(10000));
    // Drops the first playing, so the samples checked later can only come from the seek.
    chain.collector.Clear();
    const LONGLONG returned = SeekTo(chain.GraphSeeking().Get(), 0);
    // The graph still counts as running after EC_COMPLETE, so only a wait is needed here and no
    // second Run.
    ASSERT_TRUE(chain.graph.WaitForEvent(EC_COMPLETE, 10000)) << "a seek after the end did not play on";
    ExpectPlayedFrom(chain.collector, 0, returned);
}

TEST_F(GraphSeeking, AtOrPastTheEndEndsTheStreamAndASeekBackPlaysAgain)
{
    for (const DWORD runthrough : {DWORD{1}, DWORD{0}}) {
        SCOPED_TRACE(runthrough != 0 ? "length measured" : "length unknown");
        SetSetting("InitialRunthrough", runthrough);
        path_ = Write(ShortModule(ModuleFormat::It, 0.5));
        ComPtr<IBaseFilter> source = LoadedFilter(path_);
        GrabberChain chain(source.Get(), false);
        ASSERT_EQ(chain.Connected(), S_OK);
        ASSERT_TRUE(chain.PlayToEnd(10000));
        // Measured from the file in both passes, because the filter itself reports -152 when it
        // did not measure the length.
        const LONGLONG lengthReference = 152LL * MeasuredLength(AnsiPath(path_));
        // The end itself, one second past it, and the greatest module time that fits in 32 bits.
        // The constant is 64 bits wide, so that last product, 326417514344, does not overflow.
        const LONGLONG targets[] = {lengthReference, lengthReference + kSecond,
                                    152LL * std::numeric_limits<std::int32_t>::max()};
        for (const LONGLONG target : targets) {
            SCOPED_TRACE(target);
            chain.collector.Clear();
            const LONGLONG returned = SeekTo(chain.GraphSeeking().Get(), target);
            // The renderer reports where it stopped, not the target. It may overshoot the measured
            // length by at most 200000 units, or 20 ms.
            EXPECT_GE(returned, 0);
            EXPECT_LE(returned, lengthReference + kSecond / 50) << "within a tick of the end";
            ASSERT_TRUE(chain.graph.WaitForEvent(EC_COMPLETE, 5000)) << "the stream did not end";
            EXPECT_TRUE(chain.collector.Samples().empty()) << "the module played on past its end";
            LONGLONG current = -1;
            // Reaching the end must not move the position any further, so the pin still reports
            // what the seek returned.
            EXPECT_EQ(PinSeeking(source.Get())->GetCurrentPosition(&current), S_OK);
            EXPECT_EQ(current, returned);
        }
        chain.collector.Clear();
        // Going back to 0 shows that a seek past the end did not leave the renderer or the worker
        // unable to play.
        const LONGLONG returned = SeekTo(chain.GraphSeeking().Get(), 0);
        ASSERT_TRUE(chain.graph.WaitForEvent(EC_COMPLETE, 10000)) << "a seek back did not play again";
        ExpectPlayedFrom(chain.collector, 0, returned);
    }
}

TEST_F(GraphSeeking, WithTheDirectSoundRenderer)
{
    HRESULT created = E_FAIL;
    // The class may not be creatable on the machine, which says nothing about the filter, so the
    // test is skipped and not failed.
    if (!CreateWineFilter(CLSID_DSoundRender, &created)) {
        GTEST_SKIP() << "the DirectSound renderer cannot be created here (0x" << std::hex << created << ")";
    }
    path_ = Write(ShortModule(ModuleFormat::It, 1.2));
    ComPtr<IBaseFilter> source = LoadedFilter(path_);
    GrabberChain chain(source.Get(), true, CLSID_DSoundRender);
    ASSERT_EQ(chain.Connected(), S_OK);
    ASSERT_TRUE(SUCCEEDED(chain.graph.control->Run()));
    Sleep(300);
    SeekAndPlayToTheEnd(chain, true);
}

TEST_F(GraphSeeking, ManySeeksFromTwoThreadsWhileRunningNeitherHangNorCrash)
{
    path_ = Write(ShortModule(ModuleFormat::It, 1.5));
    ComPtr<IBaseFilter> source = LoadedFilter(path_);
    GrabberChain chain(source.Get(), true);
    ASSERT_EQ(chain.Connected(), S_OK);
    ASSERT_TRUE(SUCCEEDED(chain.graph.control->Run()));
    ComPtr<IMediaSeeking> graphSeeking = chain.GraphSeeking();
    ComPtr<IMediaSeeking> pinSeeking = PinSeeking(source.Get());

    std::atomic<bool> done{false};
    std::thread pinSeeker([&] {
        // COM has to be initialized on each thread that uses it, and this thread makes its calls
        // from the multithreaded apartment.
        ComInitialization apartment(COINIT_MULTITHREADED);
        for (int i = 0; i < 40 && !done; ++i) {
            // Steps through 0 to 0.9 s, while the other thread steps through 0 to 0.6 s with a
            // different pause, so the seeks overlap in changing ways.
            LONGLONG current = (i % 10) * kSecond / 10;
            pinSeeking->SetPositions(&current, kReturning, nullptr, AM_SEEKING_NoPositioning);
            LONGLONG position = 0;
            pinSeeking->GetCurrentPosition(&position);
            Sleep(2);
        }
    });
    for (int i = 0; i < 40; ++i) {
        SeekTo(graphSeeking.Get(), (i % 7) * kSecond / 10);
        Sleep(3);
    }
    // The last seek is made only after the other thread has ended; otherwise one of its seeks
    // could come later and change what is played.
    pinSeeker.join();
    done = true;
    // 1.2 s of a 1.5 s module leaves about 0.3 s to play in real time, well within the wait.
    const LONGLONG requested = kSecond * 12 / 10;
    const LONGLONG returned = SeekTo(graphSeeking.Get(), requested);
    ASSERT_TRUE(chain.graph.WaitForEvent(EC_COMPLETE, 5000)) << "no EC_COMPLETE after the seeks";
    ExpectPlayedFrom(chain.collector, requested, returned);
    EXPECT_EQ(chain.graph.control->Stop(), S_OK);
}

TEST_F(GraphSeeking, ACallbackAskingForPositionsWhileSeeksComeDoesNotHang)
{
    // An application's grabber callback asks the graph and the pin where
    // playback stands, on the streaming thread, while another thread seeks
    // through the graph, which holds its own lock meanwhile.
    path_ = Write(ShortModule(ModuleFormat::It, 1.5));
    ComPtr<IBaseFilter> source = LoadedFilter(path_);
    GrabberChain chain(source.Get(), true);
    ASSERT_EQ(chain.Connected(), S_OK);
    ComPtr<IMediaSeeking> graphSeeking = chain.GraphSeeking();
    ComPtr<IMediaSeeking> pinSeeking = PinSeeking(source.Get());
    // Set before the graph runs, so the streaming thread does not meet a callback that is being
    // changed. The results of the calls do not matter, only that they return.
    chain.collector.onSample = [&] {
        LONGLONG position = 0;
        LONGLONG stop = 0;
        graphSeeking->GetPositions(&position, &stop);
        pinSeeking->GetCurrentPosition(&position);
    };
    ASSERT_TRUE(SUCCEEDED(chain.graph.control->Run()));
    // Short pauses keep samples and callbacks coming between the seeks, so that both sides are
    // likely to ask at the same moment.
    for (int i = 0; i < 20; ++i) {
        SeekTo(graphSeeking.Get(), (i % 5) * kSecond / 10);
        Sleep(5);
    }
    const LONGLONG requested = kSecond * 12 / 10;
    const LONGLONG returned = SeekTo(graphSeeking.Get(), requested);
    ASSERT_TRUE(chain.graph.WaitForEvent(EC_COMPLETE, 5000)) << "no EC_COMPLETE after the seeks";
    EXPECT_EQ(chain.graph.control->Stop(), S_OK);
    // Cleared only after Stop, when no sample is being delivered that could call it. It refers to
    // local variables of this test and must not run once they are gone.
    chain.collector.onSample = nullptr;
    ExpectPlayedFrom(chain.collector, requested, returned);
}

} // namespace
