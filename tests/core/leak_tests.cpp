// Nothing is leaked, on success or failure: each scenario runs many times and
// the process heaps must end where they began.
#include "heap_usage.h"
#include "playback_fixture.h"

#include <functional>

namespace {

using module_writer::ModuleFormat;

constexpr int kRepeats = 100;

class Leaks : public PlaybackTest {
protected:
    // One settling run comes first by default, so a scenario runs 101 times, of which 100 are
    // measured.
    static std::ptrdiff_t GrowthOver(const std::function<void()>& scenario)
    {
        return HeapGrowthOver(scenario, kRepeats);
    }
};

// The files and their path strings are made once, ahead of the scenarios, which capture them by
// reference; the measured runs therefore hold loads and playback but no file writing.
TEST_F(Leaks, NoScenarioLeaves)
{
    const std::string it = Write(module_writer::SimpleModule(ModuleFormat::It, 64), "a");
    const std::string xm = Write(module_writer::LoopingModule(ModuleFormat::Xm, 16), "b");
    const std::string empty = module_writer::WriteBytesFile({}, folder_.Path(), "empty.it");
    std::vector<std::uint8_t> half =
        module_writer::WriteModule(module_writer::SimpleModule(ModuleFormat::It, 64));
    half.resize(half.size() / 2);
    const std::string truncated = module_writer::WriteBytesFile(half, folder_.Path(), "half.it");
    std::vector<std::uint8_t> random(4000);
    for (std::size_t i = 0; i < random.size(); ++i) {
        // The same bytes on each run and in 32-bit and 64-bit builds, since bits 13 to 20 of the
        // product do not depend on its width. For i = 1 the byte is 0xBB.
        random[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    }
    const std::string junk = module_writer::WriteBytesFile(random, folder_.Path(), "junk.xm");
    const std::string missing = folder_.File("missing.s3m");

    // One state takes all four refusals in a row, once with the runthrough and once without it.
    const auto refusedLoads = [&] {
        for (const std::int32_t runthrough : {1, 0}) {
            FilterSettings settings;
            settings.InitialRunthrough = runthrough;
            PlaybackState state{settings};
            for (const std::string* path : {&missing, &empty, &truncated, &junk}) {
                EXPECT_FALSE(state.LoadModule(path->c_str()));
            }
        }
    };
    const auto wholeLife = [&] {
        StoredSettingsPlayback state;
        EXPECT_TRUE(state.LoadModule(it.c_str()));
        BSTR title = nullptr;
        EXPECT_EQ(state.GetTagText("TITLE", &title), S_OK);
        // The caller owns the text; without this the test would count a leak of its own.
        SysFreeString(title);
        std::vector<std::uint8_t> buffer(16384);
        RenderedBlock block;
        EXPECT_GT(state.RenderBlock(buffer.data(), 16384, block), 0);
        // One second is well inside 64 rows, so the render after the restart must still yield
        // frames.
        state.RestartAt(10000000);
        EXPECT_GT(state.RenderBlock(buffer.data(), 16384, block), 0);
    };
    // The refusals sit between good loads, so a module is held while they fail and is replaced
    // afterwards.
    const auto replacingLoads = [&] {
        StoredSettingsPlayback state;
        EXPECT_TRUE(state.LoadModule(it.c_str()));
        EXPECT_TRUE(state.LoadModule(xm.c_str()));
        EXPECT_FALSE(state.LoadModule(junk.c_str()));
        EXPECT_FALSE(state.LoadModule(missing.c_str()));
        EXPECT_TRUE(state.LoadModule(it.c_str()));
    };
    // Uses PlaybackState directly, so its destructor alone has to release the loaded module.
    const auto droppedWithoutShutdown = [&] {
        PlaybackState state{FilterSettings()};
        EXPECT_TRUE(state.LoadModule(xm.c_str()));
    };

    const struct {
        const char* name;
        std::function<void()> scenario;
    } cases[] = {
        {"refused loads", refusedLoads},
        {"load, render, restart, shutdown", wholeLife},
        {"second loads, good and bad", replacingLoads},
        {"destroyed without shutdown", droppedWithoutShutdown},
    };
    for (const auto& c : cases) {
        // Less than a byte per run: any allocation left behind shows.
        EXPECT_LT(GrowthOver(c.scenario), kRepeats) << c.name;
    }
}

} // namespace
