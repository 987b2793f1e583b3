// Seeking starts from checkpoints that a thread of the playback state makes
// after the load, or that the seek makes itself when the thread has not got
// there yet: either way the PCM after a seek is the PCM DUMB gives with every
// checkpoint made by a full silent run. A load or the state's end while the
// thread runs ends it; the length can be measured within a deadline.
#include "bounded_length.h"
#include "dumb_session.h"
#include "playback_fixture.h"
#include "process_threads.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using module_writer::ModuleFormat;

constexpr std::int32_t kBlockFrames = 4096;
constexpr REFERENCE_TIME kSecondReference = 10000000;
constexpr int kRows = 2560; // about five minutes at speed 6, tempo 125

// A long module whose voice changes pitch at every pattern, so that the
// voice's state at each checkpoint shows in the PCM after it.
module_writer::ModuleDescription LongModule(ModuleFormat format)
{
    module_writer::ModuleDescription description = module_writer::SimpleModule(format, kRows);
    for (std::size_t p = 1; p < description.patterns.size(); ++p) {
        module_writer::NoteEvent note;
        note.row = static_cast<int>(p % 7);
        note.note = module_writer::MiddleCNote(format) + static_cast<int>(p % 12);
        note.instrument = 1;
        description.patterns[p].events.push_back(note);
    }
    return description;
}

DuhHandle ReadQuickly(const std::string& path)
{
    return DuhHandle(dumb_load_it_quick(path.c_str()));
}

class Checkpoints : public PlaybackTest {
protected:
    // A block of 16-bit stereo from `positionReference` as the state renders
    // it, the module read quickly and all its checkpoints made by DUMB's full
    // silent run.
    std::vector<std::uint8_t> FullRunBlock(const std::string& path, REFERENCE_TIME positionReference)
    {
        DuhHandle duh = ReadQuickly(path);
        dumb_it_build_checkpoints(duh_get_it_sigdata(duh.get()));
        SigrendererHandle renderer(
            duh_start_sigrenderer(duh.get(), 0, 2, PlaybackState::ReferenceToModule(positionReference)));
        DUMB_IT_SIGRENDERER* itRenderer = duh_get_it_sigrenderer(renderer.get());
        dumb_it_set_loop_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
        dumb_it_set_xm_speed_zero_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
        std::vector<std::uint8_t> pcm(kBlockFrames * kStereo16Bytes);
        const long frames = duh_render(renderer.get(), 16, 0, state_->Derived().VolumeFactor,
                                       state_->Derived().Delta, kBlockFrames, pcm.data());
        pcm.resize(static_cast<std::size_t>(frames > 0 ? frames : 0) * kStereo16Bytes);
        return pcm;
    }

    std::vector<std::uint8_t> BlockAfterRestart(PlaybackState& state, REFERENCE_TIME positionReference)
    {
        state.RestartAt(positionReference);
        std::vector<std::uint8_t> pcm(kBlockFrames * kStereo16Bytes);
        RenderedBlock block;
        const std::int32_t frames =
            state.RenderBlock(pcm.data(), static_cast<std::int32_t>(pcm.size()), block);
        pcm.resize(static_cast<std::size_t>(frames) * kStereo16Bytes);
        return pcm;
    }
};

TEST_F(Checkpoints, SeeksGiveTheFullRunsPcmWhetherTheirCheckpointIsMadeYetOrNot)
{
    Start();
    const std::string path = Write(LongModule(ModuleFormat::It), "long");
    // Before the first checkpoint after the start, just either side of one,
    // far on, and near the end; in this order and reversed on one state, so
    // that some are started from checkpoints the thread made and some from
    // ones the seek made.
    const REFERENCE_TIME positions[] = {0,
                                        29 * kSecondReference,
                                        31 * kSecondReference,
                                        95 * kSecondReference,
                                        250 * kSecondReference,
                                        300 * kSecondReference};
    std::vector<std::vector<std::uint8_t>> expected;
    for (const REFERENCE_TIME position : positions) {
        expected.push_back(FullRunBlock(path, position));
        ASSERT_FALSE(expected.back().empty()) << position;
    }
    for (const bool reversed : {false, true}) {
        StoredSettingsPlayback state;
        ASSERT_TRUE(state.LoadModule(path.c_str()));
        for (std::size_t n = 0; n < std::size(positions); ++n) {
            const std::size_t i = reversed ? std::size(positions) - 1 - n : n;
            SCOPED_TRACE("position " + std::to_string(positions[i] / kSecondReference) + " s" +
                         (reversed ? ", reversed" : ""));
            EXPECT_EQ(BlockAfterRestart(state, positions[i]), expected[i]);
        }
    }
    // A fresh state for each: the seek races the thread from the load on.
    for (std::size_t i = 0; i < std::size(positions); ++i) {
        SCOPED_TRACE("position " + std::to_string(positions[i] / kSecondReference) + " s at once");
        StoredSettingsPlayback state;
        ASSERT_TRUE(state.LoadModule(path.c_str()));
        EXPECT_EQ(BlockAfterRestart(state, positions[i]), expected[i]);
    }
}

TEST_F(Checkpoints, ALoadOrTheEndOfTheStateWhileTheyAreMadeEndsTheirMaking)
{
    Start();
    const std::string longPath = Write(LongModule(ModuleFormat::It), "long");
    const std::string shortPath = Write(module_writer::SimpleModule(ModuleFormat::Xm, 64), "short");
    const std::int32_t shortLength = [&] {
        StoredSettingsPlayback state;
        EXPECT_TRUE(state.LoadModule(shortPath.c_str()));
        return state.LengthModule();
    }();
    // The threads that appear with a load are the checkpoint thread (and
    // any of Wine's): each must be gone once the next load or the end of the
    // state has returned.
    const auto expectGone = [](const std::vector<DWORD>& threads, const char* after) {
        for (DWORD id : threads) {
            EXPECT_FALSE(fixtures::ThreadOfThisProcessExists(id))
                << "thread " << id << " still runs after " << after;
        }
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<DWORD> before = fixtures::ThreadsOfThisProcess();
        std::vector<DWORD> made;
        {
            PlaybackState state{FilterSettings()};
            ASSERT_TRUE(state.LoadModule(longPath.c_str()));
            made = fixtures::ThreadsAddedSince(before, fixtures::ThreadsOfThisProcess());
            if (round % 2 == 0) {
                ASSERT_TRUE(state.LoadModule(shortPath.c_str()));
                expectGone(made, "the next load");
                made = fixtures::ThreadsAddedSince(before, fixtures::ThreadsOfThisProcess());
                EXPECT_EQ(state.LengthModule(), shortLength);
                EXPECT_FALSE(BlockAfterRestart(state, kSecondReference).empty());
            }
            if (round % 4 == 0) {
                state.ShutdownPlayback();
                expectGone(made, "ShutdownPlayback");
            }
        }
        expectGone(made, "the state's end");
    }
}

TEST_F(Checkpoints, LengthMeasuredBeforeADeadline)
{
    Start();
    const std::string longPath = Write(LongModule(ModuleFormat::It), "long");
    const std::string shortPath = Write(module_writer::SimpleModule(ModuleFormat::It, 64), "short");
    const std::int32_t longLength =
        static_cast<std::int32_t>(ModuleUnits(module_writer::SimpleModuleSeconds(kRows, 6, 125)) + 0.5);
    const std::int32_t shortLength =
        static_cast<std::int32_t>(ModuleUnits(module_writer::SimpleModuleSeconds(64, 6, 125)) + 0.5);
    const auto now = std::chrono::steady_clock::now();
    const struct {
        const char* name;
        const std::string& path;
        std::chrono::steady_clock::time_point deadline;
        std::optional<std::int32_t> length;
    } cases[] = {
        {"long, in time", longPath, now + std::chrono::hours(1), longLength},
        {"long, deadline passed", longPath, now, std::nullopt},
        // Measured before the deadline is first looked at, half a minute in.
        {"short, deadline passed", shortPath, now, shortLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DuhHandle duh = ReadQuickly(c.path);
        ASSERT_NE(duh, nullptr);
        const std::optional<std::int32_t> length = MeasureLengthBefore(duh.get(), c.deadline);
        ASSERT_EQ(length.has_value(), c.length.has_value());
        if (length) {
            EXPECT_NEAR(*length, *c.length, 2);
        }
    }
    EXPECT_EQ(MeasureLengthBefore(nullptr, now + std::chrono::hours(1)), std::nullopt);
}

} // namespace
