// Modules whose names say nothing (Amiga-style "mod.title", a module saved as
// ".tune" or with no extension at all), found by the byte patterns that
// tralmo.dll registers: through Wine's own File Source (Async), which reports
// the subtype whose pattern matched, and through Wine's graph builder, which
// creates and loads the filter the subtype names.
#include "filter_fixture.h"
#include "hostile_modules.h"
#include "module_source_filter_clsid.h"
#include "module_stream_subtypes.h"
#include "module_writer.h"
#include "program_run.h"
#include "tralmo_registration.h"

#include <gtest/gtest.h>

#include <dshow.h>
#include <uuids.h>

#include <string>
#include <vector>

namespace {

using module_writer::ModuleFormat;

constexpr std::size_t kModTagOffsetBytes = 1080;

class ContentLookup : public FilterTest {
protected:
    static void SetUpTestSuite()
    {
        ForgetTralmoRegistration();
        ASSERT_EQ(RunRegsvr32(false), 0u);
    }
    static void TearDownTestSuite() { ForgetTralmoRegistration(); }

    // Under `name` as it is: FilterTest::Write adds the format's extension.
    std::wstring WriteNamed(const module_writer::ModuleDescription& description, const std::string& name)
    {
        return WideFromAnsi(module_writer::WriteModuleFile(description, folder_.Path(), name));
    }
    std::wstring WriteBytes(const std::vector<std::uint8_t>& bytes, const std::string& name)
    {
        return WideFromAnsi(module_writer::WriteBytesFile(bytes, folder_.Path(), name));
    }

    // The subtype that Wine's File Source (Async) finds for the file by its
    // content, as it reports it after a Load without a media type. Wine's
    // GStreamer glue registers a pattern that every file matches, tried
    // after ours.
    static GUID SubtypeFoundFor(const std::wstring& path)
    {
        HRESULT created = E_FAIL;
        const ComPtr<IBaseFilter> reader = CreateWineFilter(CLSID_AsyncReader, &created);
        EXPECT_EQ(created, S_OK);
        if (!reader) {
            return GUID_NULL;
        }
        ComPtr<IFileSourceFilter> source;
        EXPECT_EQ(reader.As(&source), S_OK);
        EXPECT_EQ(source->Load(path.c_str(), nullptr), S_OK);
        LPOLESTR loaded = nullptr;
        AM_MEDIA_TYPE type = {};
        EXPECT_EQ(source->GetCurFile(&loaded, &type), S_OK);
        CoTaskMemFree(loaded);
        EXPECT_TRUE(IsEqualGUID(type.majortype, MEDIATYPE_Stream));
        CoTaskMemFree(type.pbFormat);
        if (type.pUnk != nullptr) {
            type.pUnk->Release();
        }
        return type.subtype;
    }
};

// The graph's filter that read the file.
ComPtr<IBaseFilter> FileSourceIn(Graph& graph)
{
    ComPtr<IEnumFilters> filters;
    EXPECT_EQ(graph.builder->EnumFilters(filters.Receive()), S_OK);
    ComPtr<IBaseFilter> filter;
    while (filters && filters->Next(1, filter.Receive(), nullptr) == S_OK) {
        ComPtr<IFileSourceFilter> fileSource;
        if (SUCCEEDED(filter.As(&fileSource))) {
            return filter;
        }
    }
    return ComPtr<IBaseFilter>();
}

// A file of 1084 bytes, zero but for `tag` where a ProTracker-style module has its tag.
std::vector<std::uint8_t> BytesWithModTag(const char* tag)
{
    std::vector<std::uint8_t> bytes(kModTagOffsetBytes + 4, 0);
    std::copy(tag, tag + 4, bytes.begin() + kModTagOffsetBytes);
    return bytes;
}

// Every tag by which DUMB reads a ProTracker-style module with 31 samples.
std::vector<std::string> ThirtyOneSampleTags()
{
    std::vector<std::string> tags = {"M.K.", "M!K!", "M&K!", "N.T.", "FLT4", "FLT8",
                                     "CD81", "OCTA", "OKTA", "16CN", "32CN"};
    for (int channels = 10; channels <= 39; ++channels) {
        tags.push_back(std::to_string(channels) + "CH");
    }
    for (char digit = '1'; digit <= '9'; ++digit) {
        tags.push_back(std::string(1, digit) + "CHN");
        tags.push_back(std::string("TDZ") + digit);
    }
    return tags;
}

TEST_F(ContentLookup, EveryThirtyOneSampleModTagIsFoundAsAMod)
{
    const std::vector<std::string> tags = ThirtyOneSampleTags();
    for (std::size_t i = 0; i < tags.size(); ++i) {
        SCOPED_TRACE(tags[i]);
        const std::wstring path = WriteBytes(BytesWithModTag(tags[i].c_str()), "mod.tag" + std::to_string(i));
        EXPECT_TRUE(IsEqualGUID(SubtypeFoundFor(path), MEDIASUBTYPE_ModModule));
    }
}

bool IsOneOfOurs(REFGUID subtype)
{
    for (const GUID* ours : kModuleStreamSubtypes) {
        if (IsEqualGUID(subtype, *ours)) {
            return true;
        }
    }
    return false;
}

// Tags by which DUMB reads the module as one of 15 samples, which has no
// signature: none of them is claimed.
TEST_F(ContentLookup, TagsOfFifteenSampleModsAreNotClaimed)
{
    for (const char* tag : {"40CH", "09CH", "1ACH", "0CHN", "TDZ0", "33CN", "m.k.", "M.K "}) {
        SCOPED_TRACE(tag);
        EXPECT_FALSE(IsOneOfOurs(SubtypeFoundFor(WriteBytes(BytesWithModTag(tag), "mod.other"))));
    }
}

struct FormatCase {
    ModuleFormat format;
    const char* name; // no extension that has an entry
    const GUID* subtype;
};

const FormatCase kFormatCases[] = {
    {ModuleFormat::It, "gd-ite.tune", &MEDIASUBTYPE_ItModule},
    {ModuleFormat::Xm, "downloaded", &MEDIASUBTYPE_XmModule},
    {ModuleFormat::S3m, "s3m.song-of-the-day", &MEDIASUBTYPE_S3mModule},
    {ModuleFormat::Mod, "mod.high-score", &MEDIASUBTYPE_ModModule},
};

std::string FormatCaseName(const ::testing::TestParamInfo<FormatCase>& info)
{
    return module_writer::ExtensionOf(info.param.format) + 1;
}

class EachFormatByContent : public ContentLookup, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(EachFormatByContent, IsFoundAsItsOwnSubtype)
{
    const std::wstring path = WriteNamed(module_writer::SimpleModule(GetParam().format), GetParam().name);

    EXPECT_TRUE(IsEqualGUID(SubtypeFoundFor(path), *GetParam().subtype));
}

// RenderFile alone, as a player does: the graph builder finds our filter by
// the file's bytes and the default audio device plays it, in real time.
TEST_P(EachFormatByContent, RenderFilePlaysItToItsEndWithItsDuration)
{
    const std::wstring path = WriteNamed(ShortModule(GetParam().format, 0.3), GetParam().name);
    Graph graph(true);

    ASSERT_EQ(graph.builder->RenderFile(path.c_str(), nullptr), S_OK);

    const ComPtr<IBaseFilter> source = FileSourceIn(graph);
    ASSERT_TRUE(source);
    CLSID sourceClass = CLSID_NULL;
    ASSERT_EQ(source->GetClassID(&sourceClass), S_OK);
    EXPECT_TRUE(IsEqualCLSID(sourceClass, CLSID_ModuleSourceFilter));
    ComPtr<IMediaSeeking> seeking;
    ASSERT_EQ(graph.builder.As(&seeking), S_OK);
    LONGLONG duration = 0;
    EXPECT_EQ(seeking->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, MeasuredLength(AnsiPath(path)) * 152LL);

    ASSERT_TRUE(SUCCEEDED(graph.control->Run()));
    EXPECT_TRUE(graph.WaitForEvent(EC_COMPLETE, 10000)) << "did not play to its end";
    LONGLONG position = 0;
    EXPECT_EQ(seeking->GetCurrentPosition(&position), S_OK);
    EXPECT_GE(position, duration * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Formats, EachFormatByContent, ::testing::ValuesIn(kFormatCases), FormatCaseName);

// Files that carry a module's signature but that DUMB refuses: the filter is
// created, refuses the file, and the graph is left empty.
TEST_F(ContentLookup, RenderFileFailsCleanlyForABrokenModuleWithASignature)
{
    int claimed = 0;
    for (const module_writer::HostileModule& broken : module_writer::HostileModules()) {
        if (broken.outcome != module_writer::HostileOutcome::Refused) {
            continue;
        }
        SCOPED_TRACE(broken.name);
        const std::wstring path = WriteBytes(broken.bytes, broken.name);
        if (!IsOneOfOurs(SubtypeFoundFor(path))) {
            continue; // its signature is broken too
        }
        ++claimed;
        Graph graph(true);

        EXPECT_EQ(graph.builder->RenderFile(path.c_str(), nullptr), E_FAIL);

        EXPECT_FALSE(FileSourceIn(graph)) << "a source stayed in the graph";
    }
    EXPECT_GT(claimed, 0);
}

} // namespace
