// Every hostile module of the module writer's table (the fuzz regression
// inputs among them) through the property handler, as the indexer would meet
// it: a clean refusal or a store, without output, files or delay. A crash
// here would take Explorer down with it.
#include "case_names.h"
#include "hostile_modules.h"
#include "observation.h"
#include "property_handler_dll.h"

#include <gtest/gtest.h>

namespace {

using module_writer::HostileModule;

class HostileThroughPropertyHandler : public ::testing::TestWithParam<HostileModule> {
protected:
    static PropertyHandlerDll dll_;
};

PropertyHandlerDll HostileThroughPropertyHandler::dll_;

TEST_P(HostileThroughPropertyHandler, IsRefusedOrGivesAStoreQuietlyAndQuickly)
{
    const HostileModule& module = GetParam();
    ComPtr<IInitializeWithStream> handler;
    ASSERT_EQ(dll_.CreateHandler(IID_IInitializeWithStream, handler.ReceiveVoid()), S_OK);
    const ComPtr<IStream> stream = MemoryStream(module.bytes);

    HRESULT initialized = E_UNEXPECTED;
    std::vector<StoreEntry> entries;
    const Observation seen = Observe([&] {
        initialized = handler->Initialize(stream.Get(), STGM_READ);
        ComPtr<IPropertyStore> store;
        if (handler.As(&store) == S_OK) {
            entries = ReadStore(store.Get());
        }
    });

    if (module.outcome == module_writer::HostileOutcome::Refused) {
        EXPECT_EQ(initialized, HRESULT_FROM_WIN32(ERROR_BAD_FORMAT));
        EXPECT_TRUE(entries.empty());
    } else {
        EXPECT_EQ(initialized, S_OK);
    }
    EXPECT_EQ(seen.printed, "");
    EXPECT_TRUE(seen.filesMade.empty());
    EXPECT_LT(seen.time.cpuSeconds, kFewCpuSeconds);
    EXPECT_LT(seen.time.wallSeconds, kHangSeconds) << "Initialize hangs";
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileThroughPropertyHandler,
                         ::testing::ValuesIn(module_writer::HostileModules()),
                         [](const ::testing::TestParamInfo<HostileModule>& info) {
                             return TestNameOf(info.param);
                         });

} // namespace
