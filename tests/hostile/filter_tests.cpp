// Every hostile module through our filter in Wine's graph: IFileSourceFilter::
// Load, then the filter -> Sample Grabber -> Null Renderer, without a clock,
// played until the end or for a while.
#include "case_names.h"
#include "filter_fixture.h"
#include "hostile_modules.h"
#include "observation.h"
#include "pcm_comparison.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using module_writer::HostileModule;

// Enough samples to show that the stream runs (4096 frames each).
constexpr size_t kSamplesWanted = 20;
constexpr DWORD kPlayMilliseconds = 10000;

// Runs the graph until the module ends or enough samples have passed (one
// that never ends would fill memory with what the collector keeps).
bool PlayAWhile(GrabberChain& chain)
{
    if (FAILED(chain.graph.control->Run())) {
        return false;
    }
    const DWORD started = GetTickCount();
    while (GetTickCount() - started < kPlayMilliseconds) {
        if (chain.collector.Samples().size() >= kSamplesWanted || chain.graph.WaitForEvent(EC_COMPLETE, 20)) {
            return true;
        }
    }
    return false;
}

class HostileThroughFilter : public FilterTest, public ::testing::WithParamInterface<HostileModule> {};

TEST_P(HostileThroughFilter, LoadFailsOrTheGraphPlaysWithoutOutputFilesOrDelay)
{
    const HostileModule& module = GetParam();
    const std::wstring path = Widen(module_writer::WriteBytesFile(
        module.bytes, folder_.Path(), module.name + module_writer::ExtensionOf(module.format)));
    const ComPtr<IBaseFilter> filter = NewFilter();
    ASSERT_TRUE(filter);
    ComPtr<IFileSourceFilter> source;
    ASSERT_EQ(filter.As(&source), S_OK);

    HRESULT loaded = E_UNEXPECTED;
    WorkTime load;
    HRESULT connected = E_UNEXPECTED;
    bool ended = false;
    size_t samples = 0;
    const Observation seen = Observe([&] {
        const WorkClock clock;
        loaded = source->Load(path.c_str(), nullptr);
        load = clock.Elapsed();
        if (FAILED(loaded)) {
            return;
        }
        GrabberChain chain(filter.Get(), false);
        connected = chain.Connected();
        if (FAILED(connected)) {
            return;
        }
        ended = PlayAWhile(chain);
        samples = chain.collector.Samples().size();
    });

    if (module.outcome == module_writer::HostileOutcome::Refused) {
        EXPECT_EQ(loaded, E_FAIL);
    } else {
        EXPECT_EQ(loaded, S_OK);
        EXPECT_EQ(connected, S_OK);
        EXPECT_TRUE(ended) << samples << " samples";
        EXPECT_GT(samples, 0u);
    }
    EXPECT_LT(load.cpuSeconds, kFewCpuSeconds);
    EXPECT_LT(load.wallSeconds, kHangSeconds) << "the load hangs";
    EXPECT_EQ(seen.printed, "");
    EXPECT_TRUE(seen.filesMade.empty()) << seen.filesMade.front();
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileThroughFilter, ::testing::ValuesIn(module_writer::HostileModules()),
                         [](const ::testing::TestParamInfo<HostileModule>& info) {
                             return TestNameOf(info.param);
                         });

// IT modules with compressed samples, loaded and played by two filters on two
// threads at once, give the same PCM as each alone: the decompressor and the
// mixer keep no state between modules.
class TwoFiltersAtOnce : public FilterTest {
protected:
    struct Played {
        HRESULT loaded = E_UNEXPECTED;
        bool ended = false;
        std::vector<BYTE> pcm;
    };

    // Loads `path` into a new filter and plays it to the end. With `ready`,
    // it first waits until the other player has made its filter too, so
    // that the two loads (and then the two streams) run at once.
    static Played LoadAndPlay(const std::wstring& path, std::atomic<int>* ready = nullptr)
    {
        ComInitialization com(COINIT_MULTITHREADED);
        Played played;
        const ComPtr<IBaseFilter> filter = NewFilter();
        ComPtr<IFileSourceFilter> source;
        if (!filter || FAILED(filter.As(&source))) {
            return played;
        }
        if (ready != nullptr) {
            ready->fetch_add(1);
            while (ready->load() < 2) {
                Sleep(0);
            }
        }
        played.loaded = source->Load(path.c_str(), nullptr);
        if (FAILED(played.loaded)) {
            return played;
        }
        GrabberChain chain(filter.Get(), false);
        played.ended = SUCCEEDED(chain.Connected()) && chain.PlayToEnd(60000);
        played.pcm = chain.collector.Bytes();
        return played;
    }
};

TEST_F(TwoFiltersAtOnce, GiveTheSamePcmAsEachAlone)
{
    const std::wstring first = Write(module_writer::CompressedItModule(8, 6.0), "first");
    module_writer::ModuleDescription other = module_writer::CompressedItModule(12, 5.0);
    other.samples[0].waveform = module_writer::Waveform::Noise;
    const std::wstring second = Write(other, "second");

    const Played firstAlone = LoadAndPlay(first);
    const Played secondAlone = LoadAndPlay(second);
    ASSERT_EQ(firstAlone.loaded, S_OK);
    ASSERT_EQ(secondAlone.loaded, S_OK);
    ASSERT_TRUE(firstAlone.ended && secondAlone.ended);
    ASSERT_GT(firstAlone.pcm.size(), 44100u * 4 * 4) << "at least four seconds";
    ASSERT_NE(firstAlone.pcm, secondAlone.pcm);

    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<int> ready{0};
        Played firstTogether;
        Played secondTogether;
        std::thread other([&] { secondTogether = LoadAndPlay(second, &ready); });
        firstTogether = LoadAndPlay(first, &ready);
        other.join();
        EXPECT_TRUE(firstTogether.ended && secondTogether.ended) << "round " << round;
        EXPECT_TRUE(fixtures::SamePcm(firstTogether.pcm, firstAlone.pcm))
            << "round " << round << ": the first module's PCM differs";
        EXPECT_TRUE(fixtures::SamePcm(secondTogether.pcm, secondAlone.pcm))
            << "round " << round << ": the second module's PCM differs";
    }
}

} // namespace
