// Settings bounding and derivation, frames per block, and the time
// conversions: pure
// arithmetic, no registry and no module.
#include "apply_settings.h"
#include "block_frames.h"
#include "stored_settings_playback.h"

#include <gtest/gtest.h>

#include <dumb.h>

#include <cstdint>
#include <limits>

namespace {

// Checks the arithmetic under playback with tables of inputs and expected results, each run
// through a loop that names the failing row. The settings tests pass a record to ApplySettings,
// which bounds it in place, sets two DUMB globals and returns the derived format, gain and step.
// The others cover the block size and two separate time conversions: one with a whole factor of
// 152 that truncates and wraps, and one with the exact 152.587890625 that rounds and holds to the
// range. The two disagree by 38528 reference units per second of module time, so their results
// must not be mixed.
constexpr std::int32_t kMaxModule = std::numeric_limits<std::int32_t>::max();
// The magnitude, 2147483648, is one more than 32 bits can hold as a positive number, so expected
// values built on it are written with 64-bit literals.
constexpr std::int32_t kMinModule = std::numeric_limits<std::int32_t>::min();

// Each row holds a whole expected record, not just the field under test, so a change to a
// neighbouring field fails the row too.
struct BoundsCase {
    const char* name;
    FilterSettings stored;
    FilterSettings applied; // the record after ApplySettings, as it is written back
};

// Sets one field, chosen by member pointer, and leaves the others at their defaults. A row built
// with it therefore differs from the default record in that field alone.
FilterSettings With(std::int32_t FilterSettings::*field, std::int32_t value)
{
    FilterSettings settings;
    settings.*field = value;
    return settings;
}

// Rate has two different rules: below 3 it falls back to 44100 rather than to the nearest bound,
// while above 768000 it is clamped to 768000. Voices are clamped to 1..256 and quality to 0..2.
// The remaining fields must come back as stored, even odd values such as a mono of 7 or a buffer
// of -1, because the record is written back.
TEST(ApplySettings, BoundsOnlyRateVoicesAndQuality)
{
    const BoundsCase cases[] = {
        {"defaults", FilterSettings{}, FilterSettings{}},
        {"rate 0", With(&FilterSettings::SampleRate, 0), With(&FilterSettings::SampleRate, 44100)},
        {"rate negative", With(&FilterSettings::SampleRate, -22050),
         With(&FilterSettings::SampleRate, 44100)},
        {"rate 2, too slow for DUMB", With(&FilterSettings::SampleRate, 2),
         With(&FilterSettings::SampleRate, 44100)},
        {"rate 3 kept", With(&FilterSettings::SampleRate, 3), With(&FilterSettings::SampleRate, 3)},
        {"rate 768000 kept", With(&FilterSettings::SampleRate, 768000),
         With(&FilterSettings::SampleRate, 768000)},
        {"rate 768001", With(&FilterSettings::SampleRate, 768001), With(&FilterSettings::SampleRate, 768000)},
        {"rate 2^30", With(&FilterSettings::SampleRate, 0x40000000),
         With(&FilterSettings::SampleRate, 768000)},
        {"rate largest", With(&FilterSettings::SampleRate, 0x7FFFFFFF),
         With(&FilterSettings::SampleRate, 768000)},
        {"voices 0", With(&FilterSettings::ItMaxToMix, 0), With(&FilterSettings::ItMaxToMix, 1)},
        {"voices negative", With(&FilterSettings::ItMaxToMix, -7), With(&FilterSettings::ItMaxToMix, 1)},
        {"voices 1", With(&FilterSettings::ItMaxToMix, 1), With(&FilterSettings::ItMaxToMix, 1)},
        {"voices 300", With(&FilterSettings::ItMaxToMix, 300), With(&FilterSettings::ItMaxToMix, 256)},
        {"quality 5", With(&FilterSettings::ResamplingQuality, 5),
         With(&FilterSettings::ResamplingQuality, 2)},
        {"quality -1", With(&FilterSettings::ResamplingQuality, -1),
         With(&FilterSettings::ResamplingQuality, 0)},
        {"quality 1", With(&FilterSettings::ResamplingQuality, 1),
         With(&FilterSettings::ResamplingQuality, 1)},
        {"volume 250", With(&FilterSettings::Volume, 250), With(&FilterSettings::Volume, 250)},
        {"volume negative", With(&FilterSettings::Volume, -100), With(&FilterSettings::Volume, -100)},
        {"volume largest", With(&FilterSettings::Volume, 0x7FFFFFFF),
         With(&FilterSettings::Volume, 0x7FFFFFFF)},
        {"buffer 0", With(&FilterSettings::BufferSize, 0), With(&FilterSettings::BufferSize, 0)},
        {"buffer negative", With(&FilterSettings::BufferSize, -1), With(&FilterSettings::BufferSize, -1)},
        {"runthrough 9", With(&FilterSettings::InitialRunthrough, 9),
         With(&FilterSettings::InitialRunthrough, 9)},
        {"looped -3", With(&FilterSettings::LoopedPlayback, -3), With(&FilterSettings::LoopedPlayback, -3)},
        {"mono 7", With(&FilterSettings::Mono, 7), With(&FilterSettings::Mono, 7)},
        {"8-bit 2", With(&FilterSettings::EightBit, 2), With(&FilterSettings::EightBit, 2)},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, since ApplySettings writes the bounded values into its argument and the table is
        // const.
        FilterSettings settings = c.stored;
        ApplySettings(settings);
        EXPECT_EQ(settings.SampleRate, c.applied.SampleRate);
        EXPECT_EQ(settings.ItMaxToMix, c.applied.ItMaxToMix);
        EXPECT_EQ(settings.Volume, c.applied.Volume);
        EXPECT_EQ(settings.ResamplingQuality, c.applied.ResamplingQuality);
        EXPECT_EQ(settings.BufferSize, c.applied.BufferSize);
        EXPECT_EQ(settings.InitialRunthrough, c.applied.InitialRunthrough);
        EXPECT_EQ(settings.LoopedPlayback, c.applied.LoopedPlayback);
        EXPECT_EQ(settings.Mono, c.applied.Mono);
        EXPECT_EQ(settings.EightBit, c.applied.EightBit);
        // DUMB reads these two from process-wide globals, so they must receive the bounded values
        // and not the stored ones: a stored 300 voices has to arrive as 256.
        EXPECT_EQ(dumb_it_max_to_mix, c.applied.ItMaxToMix);
        EXPECT_EQ(dumb_resampling_quality, c.applied.ResamplingQuality);
    }
}

// Pairs a stored record with the channels, bits, volume factor and delta that must come out of it,
// in that order in the braces.
struct DerivedCase {
    const char* name;
    FilterSettings settings;
    DerivedSettings derived;
};

// Any nonzero Mono gives one channel and any nonzero EightBit gives 8 bits, so 7, -1 and 2 all
// count as set. Volume is a percentage divided by 100 with no bounds, so -100 gives a gain of -1.
// Delta comes from the rate after bounding: a stored 0 gives 65536 / 44100, and the largest rate
// gives 65536 / 768000.
TEST(ApplySettings, DerivesFormatGainAndStep)
{
    // Divided as double and narrowed once. The comparison of Delta below is exact, so a division
    // done in float could differ in the last bit and fail.
    const float defaultDelta = static_cast<float>(65536.0 / 44100);
    const DerivedCase cases[] = {
        {"defaults", FilterSettings{}, {2, 16, 1.0f, defaultDelta}},
        {"mono 7", With(&FilterSettings::Mono, 7), {1, 16, 1.0f, defaultDelta}},
        {"mono -1", With(&FilterSettings::Mono, -1), {1, 16, 1.0f, defaultDelta}},
        {"8-bit 2", With(&FilterSettings::EightBit, 2), {2, 8, 1.0f, defaultDelta}},
        {"volume 50", With(&FilterSettings::Volume, 50), {2, 16, 0.5f, defaultDelta}},
        {"volume 0", With(&FilterSettings::Volume, 0), {2, 16, 0.0f, defaultDelta}},
        {"volume -100", With(&FilterSettings::Volume, -100), {2, 16, -1.0f, defaultDelta}},
        {"rate 48000",
         With(&FilterSettings::SampleRate, 48000),
         {2, 16, 1.0f, static_cast<float>(65536.0 / 48000)}},
        {"rate 0", With(&FilterSettings::SampleRate, 0), {2, 16, 1.0f, defaultDelta}},
        {"rate largest",
         With(&FilterSettings::SampleRate, 0x7FFFFFFF),
         {2, 16, 1.0f, static_cast<float>(65536.0 / 768000)}},
    };
    for (const DerivedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied so that the bounding done in place does not touch the const row.
        FilterSettings settings = c.settings;
        const DerivedSettings derived = ApplySettings(settings);
        EXPECT_EQ(derived.Channels, c.derived.Channels);
        EXPECT_EQ(derived.Bits, c.derived.Bits);
        // Exact: 100 percent must be unity gain, not a float just below it.
        EXPECT_EQ(derived.VolumeFactor, c.derived.VolumeFactor);
        EXPECT_EQ(derived.Delta, c.derived.Delta);
    }
    // Pins the expected step to a literal, as the rows above compute theirs with a formula and
    // would not notice a mistake in it.
    EXPECT_FLOAT_EQ(defaultDelta, 1.4860771f);
}

// The result is the larger of the setting and the frames asked for, and 4096 when neither is
// positive. So -1 with 1 asked gives 1, while -1 with -5 asked gives 4096.
TEST(BlockFrames, BufferSizeIsTheLeastAndTheDefaultWhereNothingIsAsked)
{
    const struct {
        const char* name;
        std::int32_t bufferSizeFrames;
        std::int64_t askedFrames;
        // 64 bits wide, because an ask of 2^40 frames must come through without being cut to 32
        // bits.
        std::int64_t blockFrames;
    } cases[] = {
        {"the setting, nothing asked", 1000, 0, 1000},
        {"the setting over less asked", 1000, 10, 1000},
        {"more asked than the setting", 1000, 5000, 5000},
        {"setting 0: what is asked", 0, 10, 10},
        {"setting -1: what is asked", -1, 1, 1},
        {"setting 0, nothing asked: the default", 0, 0, 4096},
        {"setting -1, a negative ask: the default", -1, -5, 4096},
        {"the largest setting", std::numeric_limits<std::int32_t>::max(), 1,
         std::numeric_limits<std::int32_t>::max()},
        {"more asked than 32 bits hold", 0, 1LL << 40, 1LL << 40},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(block_frames::FramesPerBlock(c.bufferSizeFrames, c.askedFrames), c.blockFrames) << c.name;
    }
}

// The whole factor 152 drops the fraction of 10000000 / 65536, so 65536 units give 9961472. The
// product has to be formed in 64 bits: the largest module time gives about 3.3e11.
TEST(TimeBase, ModuleToReferenceMultipliesBy152)
{
    const std::pair<std::int32_t, REFERENCE_TIME> cases[] = {
        {0, 0},
        {-1, -152},
        {65536, 65536LL * 152}, // one second of module time is not 10000000
        {kMaxModule, 2147483647LL * 152},
        {kMinModule, -2147483648LL * 152},
    };
    for (const auto& [module, reference] : cases) {
        EXPECT_EQ(PlaybackState::ModuleToReference(module), reference) << "module " << module;
    }
}

// The inverse of the multiplication by 152. The quotient is cut to 32 bits rather than held to the
// range, so 2147483648 wraps to the smallest value and 4294967297 becomes 1.
TEST(TimeBase, ReferenceToModuleTruncatesTowardZeroAndKeepsLow32Bits)
{
    const std::pair<REFERENCE_TIME, std::int32_t> cases[] = {
        {0, 0},
        {151, 0},
        {152, 1},
        {-151, 0},
        {-152, -1},
        {-153, -1},
        {10000000, 10000000 / 152}, // 65789, not 65536
        {2147483647LL * 152 + 151, kMaxModule},
        {2147483648LL * 152, kMinModule},
        {4294967296LL * 152 + 152, 1},
    };
    for (const auto& [reference, module] : cases) {
        EXPECT_EQ(PlaybackState::ReferenceToModule(reference), module) << "reference " << reference;
    }
}

// The division by the rate comes last, on the whole product: 4096 * 10000000 / 44100 is 928798.19,
// giving 928798. Using a truncated 226 per frame would give 925696 and drift with length. Negative
// frames truncate toward zero as well.
TEST(TimeBase, SamplesToReferenceTruncatesAtTheSampleRate)
{
    struct Case {
        std::int32_t rate;
        std::int64_t frames;
        REFERENCE_TIME reference;
    };
    const Case cases[] = {
        {44100, 0, 0},
        {44100, 1, 226},
        {44100, 4096, 928798},
        {44100, 8192, 1857596},
        {44100, 44100, 10000000},
        {44100, -1, -226},
        {8000, 3, 3750},
        {48000, 7, 1458},
        // About 242 days at 44100 Hz: the 64-bit product is still in range.
        {44100, 920000000000LL, 208616780045351LL},
    };
    for (const Case& c : cases) {
        FilterSettings settings;
        // Set before the state is built, since the state takes its settings through the
        // constructor.
        settings.SampleRate = c.rate;
        const PlaybackState state{settings};
        EXPECT_EQ(state.SamplesToReference(c.frames), c.reference) << c.frames << " frames at " << c.rate;
    }
}

// Uses the exact ratio 10000000 / 65536, so a second of module time is exactly a second here.
// Halves go toward positive infinity, not away from zero, which is why 256 and -256 give results
// of different magnitude.
TEST(PlayTime, ModuleToPlayReferenceRoundsToTheNearestHalvesUp)
{
    const std::pair<std::int32_t, REFERENCE_TIME> cases[] = {
        {0, 0},
        {1, 153},   // 152.587890625
        {-1, -153}, // -152.587890625
        {256, 39063},  // 39062.5: the half goes up
        {-256, -39062}, // -39062.5: up again, toward zero
        {65536, 10000000},
        {-65536, -10000000},
        {32715570, 4991999817}, // 8 min 19.2 s, as DUMB measures it: 4991999816.89
        {kMaxModule, 327679999847}, // 327679999847.41
        {kMinModule, -327680000000},
    };
    for (const auto& [module, reference] : cases) {
        EXPECT_EQ(time_base::ModuleToPlayReference(module), reference) << "module " << module;
    }
}

// Out-of-range times stop at the nearest end instead of wrapping as ReferenceToModule does. The
// extreme inputs matter because the largest REFERENCE_TIME times 65536 does not fit in 64 bits, so
// a conversion that multiplies first has to bound its input before that.
TEST(PlayTime, PlayReferenceToModuleTakesTheNearestAndHoldsToTheRange)
{
    const std::pair<REFERENCE_TIME, std::int32_t> cases[] = {
        {0, 0},
        {76, 0}, // 0.498 of a unit
        {77, 1}, // 0.505
        {-76, 0},
        {-77, -1},
        {10000000, 65536},
        {4992000000, 32715571},
        {327679999847, kMaxModule},
        {327680000000, kMaxModule}, // 2^31 units: one past the largest
        {std::numeric_limits<REFERENCE_TIME>::max(), kMaxModule},
        {-327680000000, kMinModule},
        {-327680000077, kMinModule},
        {std::numeric_limits<REFERENCE_TIME>::min(), kMinModule},
    };
    for (const auto& [reference, module] : cases) {
        EXPECT_EQ(time_base::PlayReferenceToModule(reference), module) << "reference " << reference;
    }
}

// Holds because rounding to a whole reference unit moves a time by at most 0.5, about 0.003 of a
// module unit, far less than the half unit that would change the nearest one.
TEST(PlayTime, EveryModuleTimeComesBackFromItsPlayTime)
{
    const auto comesBack = [](std::int32_t module) {
        return time_base::PlayReferenceToModule(time_base::ModuleToPlayReference(module)) == module;
    };
    // ASSERT rather than EXPECT, so a broken conversion stops at the first failing value instead
    // of reporting hundreds of thousands.
    for (std::int32_t module = -200000; module <= 200000; ++module) {
        ASSERT_TRUE(comesBack(module)) << "module " << module;
    }
    // Counts an offset inward from both ends of the range. A loop running up to the largest value
    // itself would overflow on its last increment.
    for (std::int32_t offset = 0; offset < 200000; ++offset) {
        ASSERT_TRUE(comesBack(kMaxModule - offset)) << "module " << kMaxModule - offset;
        ASSERT_TRUE(comesBack(kMinModule + offset)) << "module " << kMinModule + offset;
    }
}

} // namespace
