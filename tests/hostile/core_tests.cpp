// Every hostile module through the playback core, as the pin loads and plays
// it: PlaybackState::LoadModule with the full and with the quick loaders,
// then blocks of PCM, a restart and more blocks.
#include "case_names.h"
#include "heap_usage.h"
#include "hostile_modules.h"
#include "observation.h"
#include "settings_key.h"
#include "stored_settings_playback.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using module_writer::HostileModule;

constexpr std::int32_t kBlockBytes = 4096 * 4; // the default buffer: 4096 frames of 16-bit stereo
constexpr std::int64_t kFramesPlayed = 3 * 44100;
constexpr REFERENCE_TIME kOneSecond = 10000000;

std::string WriteCase(const HostileModule& module, const fixtures::TempFolder& folder)
{
    return module_writer::WriteBytesFile(module.bytes, folder.Path(),
                                         module.name + module_writer::ExtensionOf(module.format));
}

// Renders blocks under the lock, as the pin's fill does, until the module
// ends or `maxFrames` are done; returns the frames rendered.
std::int64_t Play(PlaybackState& state, std::int64_t maxFrames)
{
    std::vector<std::uint8_t> buffer(kBlockBytes);
    RenderedBlock block;
    std::int64_t total = 0;
    while (total < maxFrames) {
        const std::int32_t frames = state.RenderBlock(buffer.data(), kBlockBytes, block);
        if (frames == 0) {
            break;
        }
        total += frames;
    }
    return total;
}

struct CoreRun {
    BOOL loaded = FALSE;
    WorkTime load;
    std::int32_t lengthModule = 0;
    std::int64_t framesPlayed = 0;
};

// Load, play, restart one second in, play, shut down.
CoreRun LoadAndPlay(const std::string& path)
{
    CoreRun run;
    StoredSettingsPlayback state;
    const WorkClock clock;
    run.loaded = state.LoadModule(path.c_str());
    run.load = clock.Elapsed();
    run.lengthModule = state.LengthModule();
    if (run.loaded) {
        run.framesPlayed = Play(state, kFramesPlayed);
        state.RestartAt(kOneSecond);
        run.framesPlayed += Play(state, kFramesPlayed / 3);
    }
    return run;
}

class HostileThroughCore : public ::testing::TestWithParam<std::tuple<HostileModule, bool>> {
protected:
    SettingsKeySandbox settings_;
    fixtures::TempFolder folder_;
};

TEST_P(HostileThroughCore, LoadModuleRefusesOrPlaysWithoutOutputFilesOrDelay)
{
    const HostileModule& module = std::get<0>(GetParam());
    const bool measured = std::get<1>(GetParam());
    SettingsKeySandbox::WriteDword("InitialRunthrough", measured ? 1 : 0);
    const std::string path = WriteCase(module, folder_);

    CoreRun run;
    const Observation seen = Observe([&] { run = LoadAndPlay(path); });

    EXPECT_EQ(run.loaded, module.outcome == module_writer::HostileOutcome::Plays ? TRUE : FALSE);
    if (run.loaded) {
        EXPECT_GT(run.framesPlayed, 0);
        EXPECT_EQ(run.lengthModule < 0, !measured) << run.lengthModule;
    }
    EXPECT_LT(run.load.cpuSeconds, kFewCpuSeconds);
    EXPECT_LT(run.load.wallSeconds, kHangSeconds) << "the load hangs";
    EXPECT_EQ(seen.printed, "");
    EXPECT_TRUE(seen.filesMade.empty()) << seen.filesMade.front();
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileThroughCore,
                         ::testing::Combine(::testing::ValuesIn(module_writer::HostileModules()),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<HostileModule, bool>>& info) {
                             return TestNameOf(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "_measured" : "_unmeasured");
                         });

class HostileCore : public ::testing::Test {
protected:
    SettingsKeySandbox settings_;
    fixtures::TempFolder folder_;
};

// Patterns without rows play forever without DUMB's loop callback seeing a
// loop: measuring stops after its share of work, hours into the module, and
// the module counts as that long.
TEST_F(HostileCore, ModulesThatNeverEndAreMeasuredForHoursInAFewSeconds)
{
    constexpr std::int32_t kOneHourModule = 3600 * 65536;
    for (const char* name : {"it-patterns-without-rows", "xm-patterns-without-rows"}) {
        const std::string path = WriteCase(module_writer::HostileModuleNamed(name), folder_);
        const CoreRun run = LoadAndPlay(path);
        EXPECT_TRUE(run.loaded) << name;
        EXPECT_GT(run.lengthModule, kOneHourModule) << name;
        EXPECT_LE(run.lengthModule, module_writer::kLongestMeasuredLengthModule) << name;
        EXPECT_LT(run.load.cpuSeconds, kFewCpuSeconds) << name;
        EXPECT_LT(run.load.wallSeconds, kHangSeconds) << name << ": the load hangs";
        EXPECT_GE(run.framesPlayed, kFramesPlayed + kFramesPlayed / 3) << name << ": plays on";
    }
}

// Loads that fail part of the way (an XM after some of its samples) and all
// the others leave nothing behind, measured or not.
TEST_F(HostileCore, NoCaseLeavesMemoryBehind)
{
    std::vector<std::string> paths;
    for (const HostileModule& module : module_writer::HostileModules()) {
        paths.push_back(WriteCase(module, folder_));
    }
    const auto everyCase = [&] {
        for (const DWORD measured : {1u, 0u}) {
            SettingsKeySandbox::WriteDword("InitialRunthrough", measured);
            for (const std::string& path : paths) {
                LoadAndPlay(path);
            }
        }
    };
    constexpr int kRepeats = 3;
    EXPECT_LT(HeapGrowthOver(everyCase, kRepeats), kRepeats)
        << "bytes left behind over " << kRepeats << " rounds of every case";
}

} // namespace
