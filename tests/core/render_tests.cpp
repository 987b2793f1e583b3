// PCM blocks: their sizes and times, the block in which a module ends, the
// end of playback at the first loop or on through it, and restarts.
#include "playback_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using module_writer::ModuleFormat;

// At 4 bytes a frame a block takes 16384 bytes and lasts about 93 ms.
constexpr std::int32_t kBlockFrames = 4096;
constexpr std::int32_t kBlockBytes = kBlockFrames * kStereo16Bytes;
// DUMB ends a module on a tick: 2.5 / 125 s at tempo 125.
constexpr std::int64_t kTickFrames = kRate / 50;

// The time of a frame count in 100 ns units, rounded down. It has to be given the running total:
// 3000 frames make 680272, whereas three separate blocks of 1000 at 226757 each would add up to
// 680271. Multiplying before dividing keeps the fraction until the end.
REFERENCE_TIME SampleTime(std::int64_t frames)
{
    return frames * 10000000 / kRate;
}

class Rendering : public PlaybackTest {};

// Checks the two clocks of a block separately. Sample time follows the frames delivered, media
// time follows the module position. After 4096 frames the sample stop is 928798, while the
// position is near 6087 and the media stop near 925224, so neither can stand in for the other.
TEST_F(Rendering, ConsecutiveBlocksJoinUp)
{
    StartWith(module_writer::SimpleModule(ModuleFormat::It, 64));
    // Starts with marker values in each field, Discontinuity being true, so an expectation below
    // holds only if the render wrote that field.
    RenderedBlock first = UntouchedBlock();
    ASSERT_EQ(Render(kBlockBytes, first), kBlockFrames);
    EXPECT_EQ(first.Bytes, kBlockBytes);
    EXPECT_EQ(first.SampleStart, 0);
    // Written out instead of calling SampleTime, so the helper's formula is checked too: 4096 *
    // 10000000 / 44100 is 928798.18.
    EXPECT_EQ(first.SampleStop, 928798);
    EXPECT_EQ(first.MediaStart, 0);
    const std::int32_t position = Position();
    EXPECT_NEAR(position, kBlockFrames * 65536.0 / kRate, 1.0);
    EXPECT_EQ(first.MediaStop, 152LL * position);
    EXPECT_FALSE(first.Discontinuity);
    EXPECT_TRUE(std::any_of(buffer_.begin(), buffer_.end(), [](std::uint8_t b) { return b != 0; }))
        << "the note sounds";

    RenderedBlock second = UntouchedBlock();
    ASSERT_EQ(Render(kBlockBytes, second), kBlockFrames);
    EXPECT_EQ(second.SampleStart, first.SampleStop);
    EXPECT_EQ(second.SampleStop, 1857596);
    EXPECT_EQ(second.MediaStart, first.MediaStop);
    EXPECT_EQ(second.MediaStop, 152LL * Position());
    EXPECT_FALSE(second.Discontinuity);
    EXPECT_EQ(state_->FramesDelivered(), 2 * kBlockFrames);
}

// 0.24 s is 10584 frames, so about ten full blocks and a short one are expected. The short block
// marks the end of the module, and the loop stops there.
TEST_F(Rendering, TimesHoldToTheEndOfTheModule)
{
    // 4 rows at speed 3: 0.24 s. Blocks of 1000 frames do not divide the
    // second evenly, so truncating per block would drift.
    const double seconds = module_writer::SimpleModuleSeconds(4, 3, 125);
    StartWith(module_writer::SimpleModule(ModuleFormat::Xm, 4, 3, 125));
    constexpr std::int32_t kFrames = 1000;
    std::int64_t total = 0;
    RenderedBlock previous;
    // Kept outside the loop because the check of the unwritten tail needs the size of the last
    // block.
    std::int32_t frames = 0;
    for (int blocks = 0;; ++blocks) {
        // Bounds the loop, so a module that plays on fails the test instead of hanging it.
        ASSERT_LT(blocks, 100) << "the module does not end";
        RenderedBlock block = UntouchedBlock();
        frames = Render(kFrames * kStereo16Bytes, block);
        ASSERT_GT(frames, 0);
        ASSERT_LE(frames, kFrames);
        EXPECT_EQ(block.Bytes, frames * kStereo16Bytes);
        EXPECT_EQ(block.SampleStart, SampleTime(total));
        total += frames;
        EXPECT_EQ(block.SampleStop, SampleTime(total));
        if (blocks > 0) {
            EXPECT_EQ(block.SampleStart, previous.SampleStop);
            EXPECT_EQ(block.MediaStart, previous.MediaStop);
        }
        EXPECT_EQ(block.MediaStop, 152LL * Position());
        previous = block;
        if (frames < kFrames) {
            break;
        }
    }
    // DUMB stops on a tick, so the total may be off by one tick, 882 frames.
    EXPECT_NEAR(static_cast<double>(total), seconds * kRate, kTickFrames);
    // The block in which the module ends covers only what was rendered:
    EXPECT_TRUE(std::all_of(buffer_.begin() + frames * kStereo16Bytes, buffer_.end(),
                            [](std::uint8_t b) { return b == 0xCD; }));

    // ... and the call after it reports the end and changes nothing.
    const std::int32_t position = Position();
    // A render that returns 0 must leave the block, the frame count and the position as they were.
    RenderedBlock after = UntouchedBlock();
    EXPECT_EQ(Render(kFrames * kStereo16Bytes, after), 0);
    EXPECT_TRUE(IsUntouched(after));
    EXPECT_EQ(state_->FramesDelivered(), total);
    EXPECT_EQ(Position(), position);
}

// A capacity of 16383 bytes holds 4095 whole frames, or 16380 bytes. The three bytes left, at
// 16380 to 16382, must keep the 0xCD that Render filled in.
TEST_F(Rendering, BytesPastTheLastWholeFrameAreUntouched)
{
    StartWith(module_writer::SimpleModule(ModuleFormat::It, 64));
    RenderedBlock block;
    ASSERT_EQ(Render(kBlockBytes - 1, block), kBlockFrames - 1);
    EXPECT_EQ(block.Bytes, (kBlockFrames - 1) * kStereo16Bytes);
    EXPECT_EQ(buffer_[kBlockBytes - 4], 0xCD);
    EXPECT_EQ(buffer_[kBlockBytes - 3], 0xCD);
    EXPECT_EQ(buffer_[kBlockBytes - 2], 0xCD);
}

TEST_F(Rendering, CapacityBelowOneFrameRendersNothing)
{
    StartWith(module_writer::SimpleModule(ModuleFormat::It, 64));
    // The values are less than a frame, nothing, a negative whole frame and the lowest value the
    // type has. Render hands the capacity on unchanged but gives a negative one an empty buffer,
    // so any write would land outside it.
    for (const std::int32_t capacity : {3, 0, -4, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(capacity);
        RenderedBlock block = UntouchedBlock();
        EXPECT_EQ(Render(capacity, block), 0);
        EXPECT_TRUE(IsUntouched(block));
        EXPECT_EQ(state_->FramesDelivered(), 0);
        EXPECT_EQ(Position(), 0);
    }
    // A return of 0 also reports the end of a module, so one more render with room for a single
    // frame shows that the refused capacities did not end playback.
    RenderedBlock block;
    EXPECT_EQ(Render(kStereo16Bytes, block), 1) << "the module had not ended";
}

// 256 MiB of address space whose first pages alone are usable: a render
// that writes past them faults.
class HugeBuffer {
public:
    static constexpr std::int32_t kBytes = 256 << 20;
    // Reserves the whole range without access, then commits the first part for use. base_ is
    // declared before usable_ and so is initialised first, which the second initialiser relies on.
    // If either step fails, Get returns null.
    explicit HugeBuffer(SIZE_T usableBytes)
        : base_(VirtualAlloc(nullptr, kBytes, MEM_RESERVE, PAGE_NOACCESS)),
          usable_(base_ != nullptr && VirtualAlloc(base_, usableBytes, MEM_COMMIT, PAGE_READWRITE) != nullptr)
    {
    }
    ~HugeBuffer()
    {
        if (base_ != nullptr) {
            // MEM_RELEASE needs a size of 0 and the address the reservation returned; it gives
            // back the committed pages along with the range.
            VirtualFree(base_, 0, MEM_RELEASE);
        }
    }
    // A copy would release the same range a second time.
    HugeBuffer(const HugeBuffer&) = delete;
    HugeBuffer& operator=(const HugeBuffer&) = delete;
    void* Get() const { return usable_ ? base_ : nullptr; }

private:
    void* base_;
    bool usable_;
};

// A request for 256 MiB must be cut to kMostFramesPerBlock frames in each output format, and the
// next request must go on where the cut block stopped.
TEST_F(Rendering, HugeBuffersAreFilledInBlocksDumbCanMix)
{
    // DUMB mixes into a block of its own, 4 bytes a sample: for 256 MiB of
    // frames up to a gibibyte, which a 32-bit process cannot count on (its
    // failure would read as the end of the module), and from a gibibyte of
    // 8-bit frames on a size that wraps to nothing in 32 bits.
    constexpr std::int32_t kMost = PlaybackState::kMostFramesPerBlock;
    const struct {
        const char* name;
        DWORD mono;
        DWORD eightBit;
        std::int32_t blockAlign;
    } cases[] = {
        {"8-bit mono", 1, 1, 1},
        {"8-bit stereo", 0, 1, 2},
        {"16-bit mono", 1, 0, 2},
        {"16-bit stereo", 0, 0, 4},
    };
    // Sized for the widest format, 4 bytes a frame; the narrower formats fill less of it.
    const HugeBuffer buffer(static_cast<SIZE_T>(kMost) * kStereo16Bytes);
    ASSERT_NE(buffer.Get(), nullptr) << GetLastError();
    // Looping keeps the 4 rows, less than half a second of sound, from ending before two blocks of
    // the largest size are filled.
    SettingsKeySandbox::WriteDword("LoopedPlayback", 1);
    SettingsKeySandbox::WriteDword("ResamplingQuality", 0);
    const std::string path = Write(module_writer::LoopingModule(ModuleFormat::It, 4), "loop");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsKeySandbox::WriteDword("Mono", c.mono);
        SettingsKeySandbox::WriteDword("8Bit", c.eightBit);
        // Made after the registry values are written, because the settings are read when the state
        // is constructed.
        StoredSettingsPlayback state;
        ASSERT_EQ(state.BlockAlign(), c.blockAlign);
        ASSERT_TRUE(state.LoadModule(path.c_str()));
        RenderedBlock first;
        ASSERT_EQ(state.RenderBlock(buffer.Get(), HugeBuffer::kBytes, first), kMost);
        EXPECT_EQ(first.Bytes, kMost * c.blockAlign);
        EXPECT_EQ(first.SampleStop, SampleTime(kMost));
        RenderedBlock second;
        ASSERT_EQ(state.RenderBlock(buffer.Get(), HugeBuffer::kBytes, second), kMost);
        EXPECT_EQ(second.SampleStart, first.SampleStop);
    }
}

// One block of `path` at `volume`, as signed values (8-bit output unsigned
// in the buffer, brought back to signed here).
std::vector<int> RenderedAtVolume(const std::string& path, DWORD volume, DWORD eightBit)
{
    SettingsKeySandbox::WriteDword("Volume", volume);
    SettingsKeySandbox::WriteDword("8Bit", eightBit);
    StoredSettingsPlayback state;
    // An EXPECT, since the fatal ASSERT macros of GoogleTest need a function that returns void.
    EXPECT_TRUE(state.LoadModule(path.c_str()));
    std::vector<std::uint8_t> buffer(kBlockBytes);
    RenderedBlock block;
    std::int32_t frames = 0;
    {
        frames = state.RenderBlock(buffer.data(), kBlockBytes, block);
    }
    std::vector<int> values;
    // Two values a frame, as the output is stereo. The same 16384 bytes hold 8192 values at 16
    // bits and 16384 values at 8 bits.
    for (std::int32_t n = 0; n < frames * 2; ++n) {
        if (eightBit != 0) {
            // 0x80 is silence in unsigned output: 0x80 becomes 0, 0xFF becomes 127 and 0 becomes
            // -128.
            values.push_back(buffer[n] - 0x80);
        } else {
            std::int16_t value = 0;
            // Copied byte by byte, as reading the byte buffer through an int16 pointer would break
            // the aliasing rules.
            std::memcpy(&value, &buffer[2 * n], sizeof value);
            values.push_back(value);
        }
    }
    return values;
}

// Renders the module at volume 100 as the reference and predicts each louder value from it. At
// volume 400 the gain is 4, so 1000 must come out as 4000 within 6, while 10000 would reach 40000
// and must be clipped to 32767.
TEST_F(Rendering, LargeVolumesAmplifyAndVeryLargeOnesClip)
{
    const std::string path = Write(module_writer::SimpleModule(ModuleFormat::It, 8), "loud");
    for (const DWORD eightBit : {DWORD{0}, DWORD{1}}) {
        const int fullScale = eightBit != 0 ? 127 : 32767;
        const std::vector<int> unity = RenderedAtVolume(path, 100, eightBit);
        ASSERT_FALSE(unity.empty());
        // The last value, read as signed, is the most negative volume. Its gain is negative, so it
        // turns the wave upside down and a positive value clips at the negative limit.
        for (const DWORD volume : {400u, 12800u, 100000u, 1600000u, 0x7FFFFFFFu, 0x80000000u}) {
            SCOPED_TRACE(std::string(eightBit != 0 ? "8-bit" : "16-bit") + ", Volume " +
                         std::to_string(static_cast<std::int32_t>(volume)));
            const double gain = static_cast<std::int32_t>(volume) / 100.0;
            // Rounding at unity, amplified, plus the rounding of the amplified
            // mix and of DUMB's own gain steps.
            const double slack = std::fabs(gain) + 2;
            const std::vector<int> loud = RenderedAtVolume(path, volume, eightBit);
            ASSERT_EQ(loud.size(), unity.size());
            int clipped = 0;
            for (std::size_t n = 0; n < unity.size(); ++n) {
                const double amplified = unity[n] * gain;
                // Values within the slack of full scale match neither branch and go unchecked,
                // because rounding may carry them to either side of the limit.
                if (std::fabs(amplified) >= fullScale + slack) {
                    // The signed range has one more step below zero: the limits are 32767 and
                    // -32768 at 16 bits, 127 and -128 at 8 bits.
                    ASSERT_EQ(loud[n], amplified > 0 ? fullScale : -fullScale - 1) << "value " << n;
                    ++clipped;
                } else if (std::fabs(amplified) + slack < fullScale) {
                    ASSERT_NEAR(loud[n], amplified, slack) << "value " << n;
                }
            }
            // Volume 12800 is the first to reach a gain of 128. From there on, 8-bit values of 3
            // or more in size must clip, since 3 * 128 = 384 is past 127 + 130.
            if (std::fabs(gain) >= 128) {
                EXPECT_GT(clipped, static_cast<int>(unity.size() * 9 / 10)) << "the square wave clips";
            }
        }
    }
}

// The odd capacity of 1001 bytes yields 1001 frames only when a frame is one byte. Volume 0 makes
// the expected content known. The registry is written before StartWith, which reads it.
TEST_F(Rendering, EightBitMonoIsOneUnsignedBytePerFrame)
{
    SettingsKeySandbox::WriteDword("Mono", 1);
    SettingsKeySandbox::WriteDword("8Bit", 1);
    SettingsKeySandbox::WriteDword("Volume", 0);
    StartWith(module_writer::SimpleModule(ModuleFormat::S3m, 64));
    ASSERT_EQ(state_->BlockAlign(), 1);
    RenderedBlock block;
    ASSERT_EQ(Render(1001, block), 1001);
    EXPECT_EQ(block.Bytes, 1001);
    EXPECT_EQ(block.SampleStop, SampleTime(1001));
    // Silence, unsigned, is 0x80.
    EXPECT_TRUE(
        std::all_of(buffer_.begin(), buffer_.begin() + 1001, [](std::uint8_t b) { return b == 0x80; }));
}

// 8 rows last 0.96 s, or 42336 frames. Both the measured length and the rendered total must come
// to one pass, each within a tick.
TEST_F(Rendering, PlaybackEndsAtTheFirstLoop)
{
    const double loopSeconds = module_writer::SimpleModuleSeconds(8, 6, 125);
    for (const ModuleFormat format : {ModuleFormat::It, ModuleFormat::Mod}) {
        SCOPED_TRACE(module_writer::ExtensionOf(format));
        StoredSettingsPlayback state;
        ASSERT_TRUE(state.LoadModule(Write(module_writer::LoopingModule(format, 8), "loop").c_str()));
        EXPECT_NEAR(state.LengthModule(), ModuleUnits(loopSeconds), ModuleUnits(kTickFrames / double(kRate)));
        std::vector<std::uint8_t> buffer(kBlockBytes);
        std::int64_t total = 0;
        RenderedBlock block;
        // A render of 0 frames ends the loop; the assertion inside stops it after ten times the
        // expected length if playback does not end.
        for (std::int32_t frames; (frames = state.RenderBlock(buffer.data(), kBlockBytes, block)) > 0;) {
            total += frames;
            ASSERT_LT(total, 10 * loopSeconds * kRate) << "playback went on through the loop";
        }
        EXPECT_NEAR(static_cast<double>(total), loopSeconds * kRate, kTickFrames);
    }
}

// Asks for three and a half passes, 148176 frames. A module that goes on looping fills each block,
// so the total is rounded up to 37 whole blocks, 151552 frames.
TEST_F(Rendering, LoopedPlaybackGoesOnThroughTheLoops)
{
    SettingsKeySandbox::WriteDword("LoopedPlayback", 1);
    const double loopSeconds = module_writer::SimpleModuleSeconds(8, 6, 125);
    StartWith(module_writer::LoopingModule(ModuleFormat::It, 8));
    const std::int64_t frames = static_cast<std::int64_t>(3.5 * loopSeconds * kRate);
    EXPECT_EQ(RenderUpTo(frames), (frames + kBlockFrames - 1) / kBlockFrames * kBlockFrames);
    // The position goes on counting through the loops instead of starting over with each one:
    // about 225000 here, against 188744 for three lengths.
    EXPECT_GT(Position(), 3 * state_->LengthModule());
}

// The effect sits on row 4, so playback should stop after rows 0 to 3, about 21168 frames.
TEST_F(Rendering, XmSpeedZeroEndsPlayback)
{
    module_writer::ModuleDescription description = module_writer::SimpleModule(ModuleFormat::Xm, 32);
    module_writer::NoteEvent stop;
    stop.row = 4;
    stop.effect = module_writer::Effect::XmSpeedZero;
    description.patterns.front().events.push_back(stop);
    StartWith(description);
    const double fourRows = module_writer::SimpleModuleSeconds(4, 6, 125) * kRate;
    // Six ticks, one row, are allowed either way. Were the effect ignored, all 32 rows would play,
    // 169344 frames, which is far outside that and still below the cap of 409600.
    EXPECT_NEAR(static_cast<double>(RenderUpTo(100 * kBlockFrames)), fourRows, 6 * kTickFrames);
}

// A restart sets the frame count and the position back at once but leaves the discontinuity
// pending. The next block carries the mark and uses it up, so the block after it is unmarked.
TEST_F(Rendering, RestartMarksOnlyTheNextBlock)
{
    StartWith(module_writer::SimpleModule(ModuleFormat::It, 64));
    RenderedBlock block;
    // Two blocks first, so that the count and the position have something to be reset from.
    ASSERT_GT(Render(kBlockBytes, block), 0);
    ASSERT_GT(Render(kBlockBytes, block), 0);

    RestartAt(0);
    EXPECT_EQ(Position(), 0);
    EXPECT_TRUE(state_->IsDiscontinuityPending());
    EXPECT_EQ(state_->FramesDelivered(), 0);

    RenderedBlock first = UntouchedBlock();
    ASSERT_EQ(Render(kBlockBytes, first), kBlockFrames);
    EXPECT_TRUE(first.Discontinuity);
    EXPECT_EQ(first.SampleStart, 0);
    EXPECT_EQ(first.SampleStop, 928798);
    EXPECT_EQ(first.MediaStart, 0);
    RenderedBlock second;
    ASSERT_EQ(Render(kBlockBytes, second), kBlockFrames);
    EXPECT_FALSE(second.Discontinuity);
    EXPECT_EQ(second.SampleStart, first.SampleStop);
}

// A position is divided by 152 and rounded down to give module time, and negative positions count
// as the beginning. Media time is then multiplied back: one second becomes 65789 and its block
// starts at 9999928, not 10000000. Sample time starts again from 0 whatever the target.
TEST_F(Rendering, RestartPositionsInModuleTime)
{
    const struct {
        REFERENCE_TIME position;
        std::int32_t module;
    } cases[] = {
        {10000000, 10000000 / 152}, // one second: 65789, not 65536
        {151, 0},
        {-1, 0},
        {-10000000, 0},
        {std::numeric_limits<REFERENCE_TIME>::min(), 0},
    };
    // The same positions must result whether or not the load measured the module's length.
    for (const std::int32_t runthrough : {1, 0}) {
        FilterSettings settings;
        settings.InitialRunthrough = runthrough;
        PlaybackState state{settings};
        ASSERT_TRUE(
            state.LoadModule(Write(module_writer::SimpleModule(ModuleFormat::It, 64), "long").c_str()));
        for (const auto& c : cases) {
            SCOPED_TRACE("position " + std::to_string(c.position) + " runthrough " +
                         std::to_string(runthrough));
            state.RestartAt(c.position);
            ASSERT_NE(state.ModulePosition(), -1) << "a renderer plays";
            EXPECT_EQ(state.ModulePosition(), c.module);
            std::vector<std::uint8_t> buffer(kBlockBytes);
            RenderedBlock block;
            ASSERT_GT(state.RenderBlock(buffer.data(), kBlockBytes, block), 0);
            EXPECT_EQ(block.MediaStart, 152LL * c.module);
            EXPECT_EQ(block.SampleStart, 0);
        }
    }
}

// A restart at the end or beyond must end playback at once, with the position resting near the end
// of the module, not at the requested target.
TEST_F(Rendering, RestartAtOrPastTheEndEndsPlayback)
{
    const std::string path = Write(module_writer::SimpleModule(ModuleFormat::It, 16), "ends");
    std::int32_t measuredModule = 0;
    // The order matters: the first pass measures the length, and the second, whose state reports
    // none, reuses it for its targets and expectations.
    for (const std::int32_t runthrough : {1, 0}) {
        SCOPED_TRACE(runthrough != 0 ? "length measured" : "length unknown");
        FilterSettings settings;
        settings.InitialRunthrough = runthrough;
        PlaybackState state{settings};
        ASSERT_TRUE(state.LoadModule(path.c_str()));
        if (runthrough != 0) {
            measuredModule = state.LengthModule();
        }
        const REFERENCE_TIME targets[] = {
            PlaybackState::ModuleToReference(measuredModule),
            PlaybackState::ModuleToReference(measuredModule + 65536),
            PlaybackState::ModuleToReference(std::numeric_limits<std::int32_t>::max()),
            // Its quotient by 152 would wrap to the most negative module time.
            PlaybackState::ModuleToReference(std::numeric_limits<std::int32_t>::max()) + 152,
        };
        std::vector<std::uint8_t> buffer(kBlockBytes);
        for (const REFERENCE_TIME target : targets) {
            SCOPED_TRACE(target);
            // Each target is tried on a state that the previous one has already ended, so a
            // restart must work from there too.
            state.RestartAt(target);
            RenderedBlock block = UntouchedBlock();
            EXPECT_EQ(state.RenderBlock(buffer.data(), kBlockBytes, block), 0) << "played on past the end";
            EXPECT_TRUE(IsUntouched(block));
            EXPECT_NEAR(state.ModulePosition(), measuredModule, ModuleUnits(kTickFrames / double(kRate)));
        }
        // Back into the module: it plays again, and ends again.
        state.RestartAt(PlaybackState::ModuleToReference(measuredModule / 2));
        RenderedBlock block;
        std::int64_t frames = 0;
        for (std::int32_t rendered; (rendered = state.RenderBlock(buffer.data(), kBlockBytes, block)) > 0;) {
            frames += rendered;
            ASSERT_LT(frames, 10 * kRate);
        }
        // The halving is done in integers, exactly as for the restart above, and only then turned
        // into seconds and frames.
        EXPECT_NEAR(static_cast<double>(frames), measuredModule / 2 / 65536.0 * kRate, kTickFrames);
        EXPECT_LE(state.ModulePosition(),
                  runthrough != 0 ? measuredModule : std::numeric_limits<std::int32_t>::max());
    }
}

// Plays to the first loop, restarts half way in and expects the remaining half, about 21168 of
// 42336 frames, within a tick.
TEST_F(Rendering, RestartAfterTheEndPlaysAgainAndEndsAgain)
{
    StartWith(module_writer::LoopingModule(ModuleFormat::It, 8));
    // No limit is needed here, as RenderUpTo returns when the module ends.
    const std::int64_t loopFrames = RenderUpTo(std::numeric_limits<std::int64_t>::max());
    RenderedBlock block;
    ASSERT_EQ(Render(kBlockBytes, block), 0);

    // Half way in: the end-of-module callbacks hold for the new renderer too.
    RestartAt(PlaybackState::ModuleToReference(state_->LengthModule() / 2));
    // The limit of ten passes makes a new renderer that loops on fail the comparison below instead
    // of running for ever.
    const std::int64_t rest = RenderUpTo(10 * loopFrames);
    EXPECT_NEAR(static_cast<double>(rest), loopFrames / 2.0, kTickFrames);
    EXPECT_EQ(Render(kBlockBytes, block), 0);
}

// Without a module a restart still records the discontinuity and clears the frame count, but there
// is nothing to play. The render returns 0, leaves the block alone and does not use up the pending
// mark.
TEST_F(Rendering, RestartWithoutAModuleLeavesNoRenderer)
{
    Start();
    RestartAt(0);
    EXPECT_TRUE(state_->IsDiscontinuityPending());
    EXPECT_EQ(state_->FramesDelivered(), 0);
    EXPECT_EQ(Position(), -1);
    EXPECT_FALSE(state_->IsLoaded());
    RenderedBlock block = UntouchedBlock();
    EXPECT_EQ(Render(kBlockBytes, block), 0);
    EXPECT_TRUE(IsUntouched(block));
    EXPECT_TRUE(state_->IsDiscontinuityPending()) << "kept until a block is produced";
}

} // namespace
