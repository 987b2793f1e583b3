// The registry's extension entry finds, creates and loads the source filter,
// as Windows' graph manager does and Wine's does not: each module format
// played through the registered DLL to the end.
#include "com_initialization.h"
#include "com_ptr.h"
#include "find_pin.h"
#include "module_source_filter_clsid.h"
#include "module_writer.h"
#include "program_run.h"
#include "qedit_classes.h"
#include "registered_source.h"
#include "registry_probe.h"
#include "settings_key.h"
#include "temp_folder.h"
#include "tralmo_registration.h"

#include <gtest/gtest.h>

#include <dshow.h>

#include <string>

namespace {

using module_writer::ModuleFormat;

// {11111111-2222-3333-4444-555555555555}: no class of ours.
const CLSID kForeignClsid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// Registers the DLL once for a suite and gives each test its own COM apartment and empty filter
// graph. The suites derived from this fixture inherit the static functions, so each of them
// registers and cleans up for itself.
class RegisteredSource : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Clears what an earlier run may have left, so that the entries found later come from this
        // registration.
        ForgetTralmoRegistration();
        ASSERT_EQ(RunRegsvr32(false), 0u);
    }
    static void TearDownTestSuite() { ForgetTralmoRegistration(); }

    void SetUp() override
    {
        // A failed ASSERT here makes GoogleTest skip the test body, so the tests can use graph_
        // unchecked.
        ASSERT_EQ(com_.Result(), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   graph_.ReceiveVoid()),
                  S_OK);
    }

    int FiltersInGraph() const
    {
        ComPtr<IEnumFilters> filters;
        EXPECT_EQ(graph_->EnumFilters(filters.Receive()), S_OK);
        int count = 0;
        ComPtr<IBaseFilter> filter;
        // The count of fetched filters may be null because one is asked for at a time. An empty
        // graph ends the loop at the first call, giving 0.
        while (filters->Next(1, filter.Receive(), nullptr) == S_OK) {
            ++count;
        }
        return count;
    }

    // Filters write their settings back when they go.
    SettingsKeySandbox settings_;
    // Members are destroyed in reverse order: the graph lets go of its filters while COM is still
    // up, then the folder goes, and the settings sandbox is last, still there for what the filters
    // write.
    ComInitialization com_{COINIT_MULTITHREADED};
    fixtures::TempFolder folder_;
    ComPtr<IGraphBuilder> graph_;
};

struct LookupCase {
    const char* name;
    const wchar_t* extension;
    HRESULT expected;
    bool namesOurFilter;
};

class ExtensionLookup : public RegisteredSource, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(ExtensionLookup, ReadsTheSourceFilterValue)
{
    // The damaged entry is written for every case, though just one looks it up.
    const std::string extensionKey = MediaTypeExtensionKey(".tralmo-damaged");
    WriteRegistryString(HKEY_CLASSES_ROOT, extensionKey, "Source Filter", "not a class identifier");
    // Starts as a class that is neither ours nor null, so a lookup that leaves the output
    // untouched fails the checks below; a lookup without result has to set CLSID_NULL.
    CLSID found = kForeignClsid;

    EXPECT_EQ(FindRegisteredSourceFilter(GetParam().extension, &found), GetParam().expected);

    EXPECT_EQ(IsEqualCLSID(found, CLSID_ModuleSourceFilter) != FALSE, GetParam().namesOurFilter);
    if (!GetParam().namesOurFilter) {
        EXPECT_TRUE(IsEqualCLSID(found, CLSID_NULL));
    }
    // Reached even after a failed check, since EXPECT does not leave the test; the damaged key
    // must not remain in the registry.
    DeleteRegistryTree(HKEY_CLASSES_ROOT, extensionKey);
}

// A missing entry is S_FALSE, which still passes SUCCEEDED, while an entry that cannot be read as
// a class identifier is an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtensionLookup,
    ::testing::Values(LookupCase{"ModuleExtension", L".it", S_OK, true},
                      LookupCase{"ExtensionInCapitals", L".S3M", S_OK, true},
                      LookupCase{"UnknownExtension", L".tralmo-unknown", S_FALSE, false},
                      LookupCase{"NoExtension", L"", S_FALSE, false},
                      LookupCase{"DamagedEntry", L".tralmo-damaged", REGDB_E_INVALIDVALUE, false}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

class EachFormat : public RegisteredSource, public ::testing::WithParamInterface<ModuleFormat> {};

TEST_P(EachFormat, PlaysToTheEndThroughTheRegisteredFilter)
{
    const std::string path =
        module_writer::WriteModuleFile(module_writer::SimpleModule(GetParam(), 8, 3, 250), folder_.Path(),
                                       std::string("tune") + module_writer::ExtensionOf(GetParam()));
    // A renderer in the graph first is the one Render() chooses; with no clock
    // it takes samples as fast as they come.
    ComPtr<IBaseFilter> renderer;
    ASSERT_EQ(CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               renderer.ReceiveVoid()),
              S_OK);
    ASSERT_EQ(graph_->AddFilter(renderer.Get(), L"Null Renderer"), S_OK);
    ComPtr<IMediaFilter> clock;
    ASSERT_EQ(graph_.As(&clock), S_OK);
    // IMediaFilter is the graph's own interface here; setting a null clock on it applies to the
    // filters in the graph.
    ASSERT_EQ(clock->SetSyncSource(nullptr), S_OK);

    ComPtr<IBaseFilter> source;
    ASSERT_EQ(RenderRegisteredSource(graph_.Get(), WideFromAnsi(path), source.Receive()), S_OK);

    CLSID sourceClass = CLSID_NULL;
    ASSERT_EQ(source->GetClassID(&sourceClass), S_OK);
    EXPECT_TRUE(IsEqualCLSID(sourceClass, CLSID_ModuleSourceFilter));
    // A connected input shows that rendering ended in this renderer and did not bring in another
    // one.
    const ComPtr<IPin> rendererInput = FindPinByDirection(renderer.Get(), PINDIR_INPUT);
    ASSERT_TRUE(rendererInput);
    ComPtr<IPin> upstream;
    EXPECT_EQ(rendererInput->ConnectedTo(upstream.Receive()), S_OK);

    ComPtr<IMediaControl> control;
    ComPtr<IMediaEvent> events;
    ASSERT_EQ(graph_.As(&control), S_OK);
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaEvent, events.ReceiveVoid()), S_OK);
    // Run may return S_FALSE while the filters are still changing state, so success is tested
    // instead of S_OK.
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    long code = 0;
    // Waits at most 20 seconds. A timeout returns E_ABORT, and the event code below tells a real
    // end of stream from a playback that was aborted.
    EXPECT_EQ(events->WaitForCompletion(20000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(control->Stop(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Formats, EachFormat,
                         ::testing::Values(ModuleFormat::It, ModuleFormat::Xm, ModuleFormat::S3m,
                                           ModuleFormat::Mod),
                         [](const ::testing::TestParamInfo<ModuleFormat>& info) {
                             // Skips the dot, turning ".it" into "it": test names may hold letters
                             // and digits but no dot.
                             return std::string(module_writer::ExtensionOf(info.param) + 1);
                         });

TEST_F(RegisteredSource, AddsNothingWhenTheFilterRefusesTheFile)
{
    // The extension is a registered one, so the lookup succeeds and it is the file's content that
    // gets refused.
    const std::string path = module_writer::WriteBytesFile({'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd'},
                                                           folder_.Path(), "text.it");
    ComPtr<IBaseFilter> source;

    // After the refusal the filter must be neither returned nor left behind in the graph.
    EXPECT_EQ(AddRegisteredSourceFilter(graph_.Get(), WideFromAnsi(path), source.Receive()), E_FAIL);

    EXPECT_FALSE(source);
    EXPECT_EQ(FiltersInGraph(), 0);
}

TEST_F(RegisteredSource, AddsNothingForAnExtensionWithoutEntry)
{
    const std::string path = module_writer::WriteBytesFile({1, 2, 3}, folder_.Path(), "data.tralmo-unknown");
    ComPtr<IBaseFilter> source;

    // S_FALSE is a success code, so a caller that tests with SUCCEEDED has to look at the pointer
    // too; it must be empty.
    EXPECT_EQ(AddRegisteredSourceFilter(graph_.Get(), WideFromAnsi(path), source.Receive()), S_FALSE);

    EXPECT_FALSE(source);
    EXPECT_EQ(FiltersInGraph(), 0);
}

} // namespace
