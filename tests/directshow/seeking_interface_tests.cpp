// The pin's IMediaSeeking as a caller sees it, outside any stream: what it
// reports, what it refuses, and where SetPositions leaves the renderer.
#include "filter_fixture.h"

#include <uuids.h>

namespace {

using module_writer::ModuleFormat;

// Outputs are preset to this, so that a call which writes nothing can be told from one which
// writes 0.
constexpr LONGLONG kUntouched = 0x5A5A5A5A5A5ALL;

class SeekingInterface : public FilterTest {
protected:
    // A failed assertion here keeps GoogleTest from running the test body, so the tests can use
    // seeking_ without checking it.
    void SetUp() override
    {
        FilterTest::SetUp();
        path_ = Write(ShortModule(ModuleFormat::It, 2.0));
        filter_ = LoadedFilter(path_);
        seeking_ = PinSeeking(filter_.Get());
        ASSERT_TRUE(seeking_);
    }
    void TearDown() override
    {
        // The interface and the filter are let go before the base fixture tears down, in the
        // reverse of the order they were obtained.
        seeking_.Reset();
        filter_.Reset();
        FilterTest::TearDown();
    }

    // The length is measured from the file and not asked of the filter, which makes it an
    // independent expectation. It is widened before the multiplication, so the product is formed
    // in 64 bits: a length of 65536 gives 9961472.
    LONGLONG Duration() const { return static_cast<LONGLONG>(MeasuredLength(AnsiPath(path_))) * 152; }
    LONGLONG Current()
    {
        // If the call fails without writing, the preset value comes back and the caller's
        // comparison fails too.
        LONGLONG current = kUntouched;
        EXPECT_EQ(seeking_->GetCurrentPosition(&current), S_OK);
        return current;
    }

    std::wstring path_;
    ComPtr<IBaseFilter> filter_;
    ComPtr<IMediaSeeking> seeking_;
};

TEST_F(SeekingInterface, CapabilitiesAreTheSixOfAbsoluteSeeking)
{
    DWORD capabilities = 0;
    EXPECT_EQ(seeking_->GetCapabilities(&capabilities), S_OK);
    EXPECT_EQ(capabilities, 0x3Fu);

    // What remains is the asked bits masked with 0x3F. The result is S_OK if no bit was lost,
    // S_FALSE if some were, and E_FAIL if none is left of a request that had any. So 0x41 leaves
    // 0x1 with S_FALSE, 0x40 leaves 0 with E_FAIL, and asking for nothing succeeds.
    const struct {
        DWORD asked;
        HRESULT result;
        DWORD after;
    } cases[] = {
        {0x3F, S_OK, 0x3F}, {0, S_OK, 0},           {0x41, S_FALSE, 0x1},
        {0x40, E_FAIL, 0},  {0x1FF, S_FALSE, 0x3F}, {0x180, E_FAIL, 0},
    };
    for (const auto& c : cases) {
        // CheckCapabilities writes its answer over the question, so each case works on a copy.
        DWORD value = c.asked;
        EXPECT_EQ(seeking_->CheckCapabilities(&value), c.result) << std::hex << c.asked;
        EXPECT_EQ(value, c.after) << std::hex << c.asked;
    }
}

TEST_F(SeekingInterface, OnlyMediaTimeIsSpoken)
{
    const struct {
        const char* name;
        const GUID* format;
        HRESULT supported;
        HRESULT set;
    } cases[] = {
        {"media time", &TIME_FORMAT_MEDIA_TIME, S_OK, S_OK},
        {"frames", &TIME_FORMAT_FRAME, S_FALSE, E_INVALIDARG},
        {"samples", &TIME_FORMAT_SAMPLE, S_FALSE, E_INVALIDARG},
        {"bytes", &TIME_FORMAT_BYTE, S_FALSE, E_INVALIDARG},
        {"none", &TIME_FORMAT_NONE, S_FALSE, E_INVALIDARG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(seeking_->IsFormatSupported(c.format), c.supported);
        EXPECT_EQ(seeking_->IsUsingTimeFormat(c.format), c.supported);
        // The format is read back after each attempt to set one, which shows that a refused format
        // leaves media time in force.
        EXPECT_EQ(seeking_->SetTimeFormat(c.format), c.set);
        // GUID_NULL differs from the expected format, so a call that returns S_OK without writing
        // is caught.
        GUID format = GUID_NULL;
        EXPECT_EQ(seeking_->GetTimeFormat(&format), S_OK);
        EXPECT_TRUE(IsEqualGUID(format, TIME_FORMAT_MEDIA_TIME));
        format = GUID_NULL;
        EXPECT_EQ(seeking_->QueryPreferredFormat(&format), S_OK);
        EXPECT_TRUE(IsEqualGUID(format, TIME_FORMAT_MEDIA_TIME));
    }
}

TEST_F(SeekingInterface, PositionsAreModuleTimesTimes152)
{
    const LONGLONG duration = Duration();
    // With a length of 0 the comparisons below could not tell a reported length from a plain zero.
    ASSERT_GT(duration, 0);
    LONGLONG value = kUntouched;
    EXPECT_EQ(seeking_->GetDuration(&value), S_OK);
    EXPECT_EQ(value, duration);
    value = kUntouched;
    // No stop position has been set, and the stop is the end of the module.
    EXPECT_EQ(seeking_->GetStopPosition(&value), S_OK);
    EXPECT_EQ(value, duration);
    LONGLONG earliest = kUntouched;
    LONGLONG latest = kUntouched;
    EXPECT_EQ(seeking_->GetAvailable(&earliest, &latest), S_OK);
    EXPECT_EQ(earliest, 0);
    EXPECT_EQ(latest, duration);
    value = kUntouched;
    EXPECT_EQ(seeking_->GetPreroll(&value), S_OK);
    EXPECT_EQ(value, 0);
    LONGLONG current = kUntouched;
    LONGLONG stop = kUntouched;
    EXPECT_EQ(seeking_->GetPositions(&current, &stop), S_OK);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(stop, duration);
}

TEST_F(SeekingInterface, RatesAndConversionsAreNotServed)
{
    // Even the normal rate is refused, so a caller cannot take S_OK for 1.0 as a sign that rates
    // are supported.
    EXPECT_EQ(seeking_->SetRate(1.0), E_NOTIMPL);
    EXPECT_EQ(seeking_->SetRate(2.0), E_NOTIMPL);
    // A rate no call would report; finding it afterwards shows that GetRate left the output alone.
    double rate = -3.0;
    EXPECT_EQ(seeking_->GetRate(&rate), E_NOTIMPL);
    EXPECT_EQ(rate, -3.0);
    LONGLONG target = kUntouched;
    // Converting media time to itself would need no arithmetic, yet it is refused like the rest
    // and the target is not written.
    EXPECT_EQ(seeking_->ConvertTimeFormat(&target, &TIME_FORMAT_MEDIA_TIME, 5, &TIME_FORMAT_MEDIA_TIME),
              E_NOTIMPL);
    EXPECT_EQ(target, kUntouched);
}

TEST_F(SeekingInterface, NullOutputsAreRefusedAfterEarlierOutputsAreWritten)
{
    EXPECT_EQ(seeking_->GetCapabilities(nullptr), E_POINTER);
    EXPECT_EQ(seeking_->CheckCapabilities(nullptr), E_POINTER);
    EXPECT_EQ(seeking_->IsFormatSupported(nullptr), E_POINTER);
    EXPECT_EQ(seeking_->QueryPreferredFormat(nullptr), E_POINTER);
    EXPECT_EQ(seeking_->GetTimeFormat(nullptr), E_POINTER);
    EXPECT_EQ(seeking_->IsUsingTimeFormat(nullptr), E_POINTER);
    EXPECT_EQ(seeking_->SetTimeFormat(nullptr), E_POINTER);
    EXPECT_EQ(seeking_->GetDuration(nullptr), E_POINTER);
    EXPECT_EQ(seeking_->GetStopPosition(nullptr), E_POINTER);
    EXPECT_EQ(seeking_->GetCurrentPosition(nullptr), E_POINTER);
    EXPECT_EQ(seeking_->GetPreroll(nullptr), E_POINTER);

    LONGLONG value = kUntouched;
    // The outputs are handled in parameter order. A null first output stops the call before the
    // second is touched, while a null second output is noticed only after the first was written,
    // so E_POINTER does not mean that nothing changed.
    EXPECT_EQ(seeking_->GetPositions(nullptr, &value), E_POINTER);
    EXPECT_EQ(value, kUntouched);
    EXPECT_EQ(seeking_->GetPositions(&value, nullptr), E_POINTER);
    EXPECT_EQ(value, 0) << "the current position is written first";
    value = kUntouched;
    EXPECT_EQ(seeking_->GetAvailable(nullptr, &value), E_POINTER);
    EXPECT_EQ(value, kUntouched);
    value = kUntouched;
    EXPECT_EQ(seeking_->GetAvailable(&value, nullptr), E_POINTER);
    EXPECT_EQ(value, 0) << "the earliest position is written first";
}

TEST_F(SeekingInterface, SetPositionsActsOnAbsolutePositioningAlone)
{
    const LONGLONG duration = Duration();
    constexpr LONGLONG kOneSecond = 10000000;
    // Integer division drops the fraction: 10000000 / 152 is 65789, and 65789 * 152 is 9999928.
    // The renderer can stand only on such multiples.
    constexpr LONGLONG kOnModuleTime = kOneSecond / 152 * 152; // 72 below the request
    const DWORD none = AM_SEEKING_NoPositioning;
    const DWORD absolute = AM_SEEKING_AbsolutePositioning;
    const DWORD returning = AM_SEEKING_AbsolutePositioning | AM_SEEKING_ReturnTime;
    // The current position decides whether the renderer moves: only absolute positioning seeks,
    // and the other modes give E_INVALIDARG unless the stop is positioned absolutely. The
    // return-time flag merely decides whether the position taken is written back; without it
    // *pCurrent keeps the request although the renderer stands 72 lower. A stop position is
    // accepted but not adopted, as return time yields the duration in its place. With a null stop
    // the seek has already happened when E_POINTER is returned.
    const struct {
        const char* name;
        bool nullCurrent;
        DWORD currentFlags;
        bool nullStop;
        DWORD stopFlags;
        HRESULT result;
        LONGLONG currentAfter;  // what *pCurrent holds afterwards
        LONGLONG stopAfter;     // what *pStop holds afterwards
        LONGLONG positionAfter; // where the renderer stands
    } cases[] = {
        {"absolute with return time", false, returning, false, none, S_OK, kOnModuleTime, kUntouched,
         kOnModuleTime},
        {"absolute without", false, absolute, false, none, S_OK, kOneSecond, kUntouched, kOnModuleTime},
        {"the flush is not optional", false, returning | AM_SEEKING_NoFlush, false, none, S_OK, kOnModuleTime,
         kUntouched, kOnModuleTime},
        {"relative", false, AM_SEEKING_RelativePositioning, false, none, E_INVALIDARG, kOneSecond, kUntouched,
         0},
        {"incremental", false, AM_SEEKING_IncrementalPositioning, false, none, E_INVALIDARG, kOneSecond,
         kUntouched, 0},
        {"neither", false, none, false, none, E_INVALIDARG, kOneSecond, kUntouched, 0},
        {"stop alone, with return time", false, none, false, returning, S_OK, kOneSecond, duration, 0},
        {"stop alone, without", false, none, false, absolute, S_OK, kOneSecond, kOneSecond, 0},
        {"no current to seek to", true, returning, false, returning, E_POINTER, 0, kOneSecond, 0},
        {"no stop to write, after the seek", false, returning, true, returning, E_POINTER, kOnModuleTime, 0,
         kOnModuleTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LONGLONG restart = 0;
        // Each case starts from 0, so a position of 0 afterwards means that the case did not seek.
        ASSERT_EQ(seeking_->SetPositions(&restart, absolute, nullptr, none), S_OK);
        LONGLONG current = kOneSecond;
        LONGLONG stop = kOneSecond;
        EXPECT_EQ(seeking_->SetPositions(c.nullCurrent ? nullptr : &current, c.currentFlags,
                                         c.nullStop ? nullptr : &stop, c.stopFlags),
                  c.result);
        if (!c.nullCurrent) {
            EXPECT_EQ(current, c.currentAfter);
        }
        if (!c.nullStop) {
            // In the table kUntouched means that the stop keeps its input, which is kOneSecond
            // here and not the marker value itself.
            EXPECT_EQ(stop, c.stopAfter == kUntouched ? kOneSecond : c.stopAfter);
        }
        EXPECT_EQ(Current(), c.positionAfter);
    }
}

TEST_F(SeekingInterface, APositionBeforeTheStartPlaysFromTheStart)
{
    // Five seconds before the start. The position is raised to 0 and reported so, without an
    // error.
    LONGLONG current = -5 * 10000000LL;
    EXPECT_EQ(seeking_->SetPositions(&current, AM_SEEKING_AbsolutePositioning | AM_SEEKING_ReturnTime,
                                     nullptr, AM_SEEKING_NoPositioning),
              S_OK);
    EXPECT_EQ(current, 0);
}

TEST_F(FilterTest, BeforeALoadThereIsNoLengthAndNoRenderer)
{
    ComPtr<IBaseFilter> filter = NewFilter();
    ComPtr<IMediaSeeking> seeking = PinSeeking(filter.Get());
    LONGLONG value = kUntouched;
    EXPECT_EQ(seeking->GetDuration(&value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(seeking->GetCurrentPosition(&value), S_OK);
    // Without a renderer the position is module time -1, and -1 * 152 is -152. The duration in the
    // same state is 0, so the two must not be treated alike.
    EXPECT_EQ(value, -152);
    // A seek without a module still succeeds; there is nothing to play.
    LONGLONG current = 10000000;
    EXPECT_EQ(seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning | AM_SEEKING_ReturnTime, nullptr,
                                    AM_SEEKING_NoPositioning),
              S_OK);
    EXPECT_EQ(current, -152);
}

TEST_F(FilterTest, ALengthNotMeasuredIsReportedAsMinus152)
{
    // The setting has to be in place before the filter loads the module, since the length is
    // determined by then.
    SetSetting("InitialRunthrough", 0);
    ComPtr<IBaseFilter> filter = LoadedFilter(Write(ShortModule(ModuleFormat::Xm, 0.5)));
    ComPtr<IMediaSeeking> seeking = PinSeeking(filter.Get());
    LONGLONG value = kUntouched;
    EXPECT_EQ(seeking->GetDuration(&value), S_OK);
    // An unmeasured length is -1 in module time and goes through the same multiplication.
    // Duration, stop and latest position all show it, unlike the filter without a module, whose
    // duration is 0.
    EXPECT_EQ(value, -152);
    EXPECT_EQ(seeking->GetStopPosition(&value), S_OK);
    EXPECT_EQ(value, -152);
    LONGLONG earliest = kUntouched;
    EXPECT_EQ(seeking->GetAvailable(&earliest, &value), S_OK);
    EXPECT_EQ(value, -152);
}

TEST_F(FilterTest, SeekingReferencesCountOnTheFilter)
{
    ComPtr<IBaseFilter> filter = NewFilter();
    ComPtr<IMediaSeeking> seeking = PinSeeking(filter.Get());
    // AddRef returns the new count, and the Release after it restores the old one, so the pair
    // reads the count without changing it. Dropping the seeking interface must lower it by exactly
    // one.
    const ULONG withSeeking = filter->AddRef();
    filter->Release();
    seeking.Reset();
    const ULONG without = filter->AddRef();
    filter->Release();
    EXPECT_EQ(withSeeking, without + 1);

    ComPtr<IPin> pin = Output(filter.Get());
    ComPtr<IMediaSeeking> again;
    // Going from the pin to its seeking interface and back must give the same IPin pointer, as
    // COM's rules for QueryInterface lead a caller to expect.
    ASSERT_EQ(pin.As(&again), S_OK);
    ComPtr<IPin> back;
    EXPECT_EQ(again.As(&back), S_OK);
    EXPECT_EQ(back.Get(), pin.Get());
}

} // namespace
