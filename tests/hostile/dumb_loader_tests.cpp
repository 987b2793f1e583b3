// Every hostile module through DUMB's own loaders, by path, as the DLL's DUMB
// reads files: all eight loaders, and a few seconds of each module that
// loads, with the end-of-module callbacks armed.
#include "case_names.h"
#include "dumb_session.h"
#include "hostile_modules.h"
#include "observation.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using module_writer::HostileModule;
using module_writer::ModuleFormat;

// One loader and the format it reads. `format` is compared with the module's own format to tell a
// load by the right loader from one by a foreign loader.
struct PathLoader {
    const char* name;
    DUH* (*load)(const char*);
    ModuleFormat format;
};

// Each format stands here twice, with its full loader and its quick one, and the count of 2
// asserted below rests on that.
constexpr PathLoader kLoaders[] = {
    {"dumb_load_it", dumb_load_it, ModuleFormat::It},
    {"dumb_load_xm", dumb_load_xm, ModuleFormat::Xm},
    {"dumb_load_s3m", dumb_load_s3m, ModuleFormat::S3m},
    {"dumb_load_mod", dumb_load_mod, ModuleFormat::Mod},
    {"dumb_load_it_quick", dumb_load_it_quick, ModuleFormat::It},
    {"dumb_load_xm_quick", dumb_load_xm_quick, ModuleFormat::Xm},
    {"dumb_load_s3m_quick", dumb_load_s3m_quick, ModuleFormat::S3m},
    {"dumb_load_mod_quick", dumb_load_mod_quick, ModuleFormat::Mod},
};

constexpr long kSecondsRendered = 3;

class HostileThroughDumb : public ::testing::TestWithParam<HostileModule> {};

TEST_P(HostileThroughDumb, IsRefusedOrPlaysWithoutOutputFilesOrDelay)
{
    const HostileModule& module = GetParam();
    const fixtures::TempFolder folder;
    const std::string path = module_writer::WriteBytesFile(
        module.bytes, folder.Path(), module.name + module_writer::ExtensionOf(module.format));
    dumb_register_stdfiles();

    std::vector<std::string> accepted;
    int ownFormatLoads = 0;
    long framesRendered = 0;
    const Observation seen = Observe([&] {
        for (const PathLoader& loader : kLoaders) {
            const DuhHandle duh(loader.load(path.c_str()));
            if (!duh) {
                continue;
            }
            accepted.push_back(loader.name);
            ownFormatLoads += loader.format == module.format ? 1 : 0;
            const SigrendererHandle renderer = fixtures::StartStereo(duh.get());
            DUMB_IT_SIGRENDERER* itRenderer = duh_get_it_sigrenderer(renderer.get());
            dumb_it_set_loop_callback(itRenderer, dumb_it_callback_terminate, nullptr);
            dumb_it_set_xm_speed_zero_callback(itRenderer, dumb_it_callback_terminate, nullptr);
            std::vector<short> pcm;
            framesRendered +=
                fixtures::RenderFrames(renderer.get(), kSecondsRendered * fixtures::kRenderRate, pcm);
        }
    });

    std::string acceptedBy;
    for (const std::string& name : accepted) {
        acceptedBy += " " + name;
    }
    if (module.outcome == module_writer::HostileOutcome::Refused) {
        EXPECT_TRUE(accepted.empty()) << "accepted by" << acceptedBy;
    } else {
        EXPECT_EQ(ownFormatLoads, 2) << "accepted by" << acceptedBy;
        EXPECT_GT(framesRendered, 0);
    }
    EXPECT_EQ(seen.printed, "");
    EXPECT_TRUE(seen.filesMade.empty()) << seen.filesMade.front();
    EXPECT_LT(seen.time.cpuSeconds, 2 * kFewCpuSeconds) << "eight loads and their rendering";
    EXPECT_LT(seen.time.wallSeconds, kHangSeconds) << "eight loads and their rendering hang";
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileThroughDumb, ::testing::ValuesIn(module_writer::HostileModules()),
                         [](const ::testing::TestParamInfo<HostileModule>& info) {
                             return TestNameOf(info.param);
                         });

} // namespace
