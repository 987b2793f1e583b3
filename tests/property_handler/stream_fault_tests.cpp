// Streams that fail or hold back through the property handler, as the shell
// may hand them: a read or a seek that fails gives its failure and an empty
// store; reads shorter than asked still give the whole file; a stream that
// hides its size is read no further than one byte past the 64 MiB a module
// may have.
#include "module_writer.h"
#include "property_handler_dll.h"
#include "scripted_stream.h"

#include <gtest/gtest.h>

#include <propkey.h>

#include <string>
#include <vector>

namespace {

// Hands scripted streams to the property handler through IInitializeWithStream and compares the
// returned HRESULT with what the same object then gives through IPropertyStore. FaultCases builds
// the rows from one small IT module titled "Streamed", and a single parameterized test runs each
// row on a handler of its own, made from the DLL object that the suite shares. A row that expects
// S_OK must yield the title; a row that expects a failure must yield a count of 0 and a VT_EMPTY
// title.
constexpr std::uint64_t kMostModuleBytes = 64u << 20;

class StreamFaults : public ::testing::Test {
protected:
    static PropertyHandlerDll dll_;
};

PropertyHandlerDll StreamFaults::dll_;

struct FaultCase {
    const char* name;
    StreamScript script;
    HRESULT initialized;
};

std::vector<std::uint8_t> ModuleBytes()
{
    module_writer::ModuleDescription description =
        module_writer::SimpleModule(module_writer::ModuleFormat::It, 16, 6, 125);
    description.title = "Streamed";
    return module_writer::WriteModule(description);
}

std::vector<FaultCase> FaultCases()
{
    const std::vector<std::uint8_t> module = ModuleBytes();
    const std::uint64_t half = module.size() / 2;
    std::vector<FaultCase> cases;
    const auto add = [&cases](const char* name, StreamScript script, HRESULT initialized) {
        cases.push_back({name, std::move(script), initialized});
    };
    StreamScript shortReads{module};
    shortReads.mostBytesARead = 7;
    shortReads.hideSize = true;
    add("short_reads_of_a_stream_without_a_size", shortReads, S_OK);
    StreamScript failsAtOnce{module};
    failsAtOnce.failReadAt = 0;
    failsAtOnce.readFailure = STG_E_READFAULT;
    add("a_read_that_fails_at_once", failsAtOnce, STG_E_READFAULT);
    StreamScript failsHalfWay{module};
    failsHalfWay.failReadAt = half;
    // With reads of at most 64 bytes the failure can come after some data was delivered; that data
    // must not reach the store.
    failsHalfWay.mostBytesARead = 64;
    failsHalfWay.readFailure = STG_E_READFAULT;
    add("a_read_that_fails_half_way", failsHalfWay, STG_E_READFAULT);
    StreamScript seekFails{module};
    seekFails.seekResult = STG_E_INVALIDFUNCTION;
    add("a_seek_that_fails", seekFails, STG_E_INVALIDFUNCTION);
    StreamScript hiddenAtTheBound{module};
    hiddenAtTheBound.zeroFilledSize = kMostModuleBytes;
    hiddenAtTheBound.hideSize = true;
    add("a_hidden_size_of_exactly_64_MiB", hiddenAtTheBound, S_OK);
    StreamScript hiddenPastTheBound{module};
    // One byte more, 67108865 in all, is the smallest size that must be refused; with the row
    // above it pins both sides of the bound.
    hiddenPastTheBound.zeroFilledSize = kMostModuleBytes + 1;
    hiddenPastTheBound.hideSize = true;
    add("a_hidden_size_past_64_MiB", hiddenPastTheBound, HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE));
    return cases;
}

class EachFault : public StreamFaults, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(EachFault, GivesTheStreamsFailureOrTheWholeModule)
{
    ComPtr<IInitializeWithStream> handler;
    ASSERT_EQ(dll_.CreateHandler(IID_IInitializeWithStream, handler.ReceiveVoid()), S_OK);
    EXPECT_EQ(handler->Initialize(ScriptedStream(GetParam().script).Get(), STGM_READ),
              GetParam().initialized);

    ComPtr<IPropertyStore> store;
    // Asked for even after a failed Initialize: the object must still answer, only with nothing in
    // it.
    ASSERT_EQ(handler.As(&store), S_OK);
    // A value that the failure rows do not expect, so a GetCount that returns S_OK without writing
    // the count fails there.
    DWORD count = 99;
    ASSERT_EQ(store->GetCount(&count), S_OK);
    PROPVARIANT title;
    PropVariantInit(&title);
    ASSERT_EQ(store->GetValue(PKEY_Title, &title), S_OK);
    if (GetParam().initialized == S_OK) {
        EXPECT_GE(count, 1u);
        ASSERT_EQ(title.vt, VT_LPWSTR);
        EXPECT_EQ(std::wstring(title.pwszVal), L"Streamed");
    } else {
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(title.vt, VT_EMPTY);
    }
    PropVariantClear(&title);
}

// The returned names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Streams, EachFault, ::testing::ValuesIn(FaultCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

} // namespace
