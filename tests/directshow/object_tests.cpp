// The filter object: its interfaces, the file it loads, the texts it reports,
// and its teardown.
#include "counting_unknown.h"
#include "failing_task_allocation.h"
#include "filter_fixture.h"
#include "heap_usage.h"
#include "module_source_filter_clsid.h"
#include "pcm_comparison.h"
#include "recording_sink.h"
#include "settings_write_back.h"
#include "system_code_page.h"

#include <uuids.h>
#include <vfwmsgs.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

namespace {

using module_writer::ModuleFormat;

// The returned ComPtr owns the reference, so a temporary as in FileSource(filter)->Load(...) gives
// it back at the end of the statement.
ComPtr<IFileSourceFilter> FileSource(IBaseFilter* filter)
{
    ComPtr<IFileSourceFilter> source;
    EXPECT_EQ(filter->QueryInterface(IID_IFileSourceFilter, source.ReceiveVoid()), S_OK);
    return source;
}

// A filter without the interface fails the test here and gives an empty pointer.
ComPtr<IAMMediaContent> MediaContent(IBaseFilter* filter)
{
    ComPtr<IAMMediaContent> content;
    EXPECT_EQ(filter->QueryInterface(__uuidof(IAMMediaContent), content.ReceiveVoid()), S_OK);
    return content;
}

// A BSTR result as text; the BSTR is freed.
std::wstring Take(BSTR text)
{
    // "<null>" tells a missing BSTR from an empty one, which becomes L"". Taking the length from
    // the BSTR keeps any embedded null character.
    std::wstring result = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring(L"<null>");
    SysFreeString(text);
    return result;
}

std::wstring CurrentFile(IBaseFilter* filter)
{
    LPOLESTR name = nullptr;
    // The null second argument asks for the path alone. The returned name is the caller's copy and
    // is freed below.
    EXPECT_EQ(FileSource(filter)->GetCurFile(&name, nullptr), S_OK);
    std::wstring result = name != nullptr ? name : L"<null>";
    CoTaskMemFree(name);
    return result;
}

// The refused rows matter as much as the served ones: seeking belongs to the output pin, so asking
// the filter itself for IMediaSeeking or IMediaPosition must fail.
TEST_F(FilterTest, AnswersItsOwnInterfacesAndTheBaseFilters)
{
    ComPtr<IBaseFilter> filter = NewFilter();
    const struct {
        const char* name;
        const IID* iid;
        HRESULT result;
    } cases[] = {
        {"IFileSourceFilter", &IID_IFileSourceFilter, S_OK},
        {"IAMFilterMiscFlags", &IID_IAMFilterMiscFlags, S_OK},
        {"IAMMediaContent", &__uuidof(IAMMediaContent), S_OK},
        {"IBaseFilter", &IID_IBaseFilter, S_OK},
        {"IMediaFilter", &IID_IMediaFilter, S_OK},
        {"IPersist", &IID_IPersist, S_OK},
        {"IAMovieSetup", &IID_IAMovieSetup, S_OK},
        {"IUnknown", &IID_IUnknown, S_OK},
        {"IDispatch", &IID_IDispatch, E_NOINTERFACE},
        {"IMediaSeeking", &IID_IMediaSeeking, E_NOINTERFACE},
        {"IMediaPosition", &IID_IMediaPosition, E_NOINTERFACE},
        {"IPin", &IID_IPin, E_NOINTERFACE},
    };
    ComPtr<IUnknown> identity;
    ASSERT_EQ(filter->QueryInterface(IID_IUnknown, identity.ReceiveVoid()), S_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IUnknown> answer;
        EXPECT_EQ(filter->QueryInterface(*c.iid, answer.ReceiveVoid()), c.result);
        // The pointer must agree with the result: a refusal such as IDispatch has to leave it
        // empty, a success has to fill it.
        EXPECT_EQ(static_cast<bool>(answer), c.result == S_OK);
        if (answer) {
            // Every interface leads back to the one identity.
            ComPtr<IUnknown> back;
            EXPECT_EQ(answer->QueryInterface(IID_IUnknown, back.ReceiveVoid()), S_OK);
            EXPECT_EQ(back.Get(), identity.Get());
        }
        // A null output is E_POINTER for the refused interfaces too, so that check has to come
        // before the lookup.
        EXPECT_EQ(filter->QueryInterface(*c.iid, nullptr), E_POINTER);
    }
}

// Under aggregation an interface of the inner object must count its references on the outer one
// and answer IUnknown with the outer's identity. The inner object's own IUnknown, reached through
// the non-delegating query, is the exception and controls its lifetime.
TEST_F(FilterTest, WhenAggregatedItsInterfacesForwardToTheOuterObject)
{
    CountingUnknown outer;
    HRESULT created = E_UNEXPECTED;
    CUnknown* inner = ModuleSourceFilter::CreateInstance(&outer, &created);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(created, S_OK);
    ComPtr<IUnknown> innerUnknown;
    // This reference keeps the inner object alive for the loop and drops it at the end of the
    // test, while `outer`, declared earlier, still exists.
    ASSERT_EQ(inner->NonDelegatingQueryInterface(IID_IUnknown, innerUnknown.ReceiveVoid()), S_OK);

    for (const IID* iid : {&IID_IFileSourceFilter, &IID_IAMFilterMiscFlags, &__uuidof(IAMMediaContent)}) {
        IUnknown* answer = nullptr;
        // Read anew for each interface, so a reference left over from one does not blur the check
        // of the next.
        const long before = outer.references;
        ASSERT_EQ(innerUnknown->QueryInterface(*iid, reinterpret_cast<void**>(&answer)), S_OK);
        EXPECT_EQ(outer.references, before + 1) << "the reference is the outer object's";
        ComPtr<IUnknown> outerIdentity;
        EXPECT_EQ(answer->QueryInterface(IID_IUnknown, outerIdentity.ReceiveVoid()), S_OK);
        EXPECT_EQ(outerIdentity.Get(), &outer);
        // Given back before the last comparison, since this pointer also holds a reference on the
        // outer object.
        outerIdentity.Reset();
        answer->Release();
        EXPECT_EQ(outer.references, before);
    }
}

TEST_F(FilterTest, IsASourceWithOnePinNamedOut)
{
    ComPtr<IBaseFilter> filter = NewFilter();
    CLSID classId = GUID_NULL;
    EXPECT_EQ(filter->GetClassID(&classId), S_OK);
    EXPECT_TRUE(IsEqualCLSID(classId, CLSID_ModuleSourceFilter));

    ComPtr<IAMFilterMiscFlags> flags;
    ASSERT_EQ(filter.As(&flags), S_OK);
    EXPECT_EQ(flags->GetMiscFlags(), static_cast<ULONG>(AM_FILTER_MISC_FLAGS_IS_SOURCE));

    ComPtr<IEnumPins> pins;
    ASSERT_EQ(filter->EnumPins(pins.Receive()), S_OK);
    IPin* found[2] = {};
    ULONG fetched = 0;
    // Asking for two pins proves that there is just one: Next answers S_FALSE and reports 1
    // fetched.
    EXPECT_EQ(pins->Next(2, found, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    ComPtr<IPin> pin;
    // Attach takes over the reference that Next handed out, without adding another.
    pin.Attach(found[0]);
    PIN_INFO info = {};
    ASSERT_EQ(pin->QueryPinInfo(&info), S_OK);
    EXPECT_STREQ(info.achName, L"Out");
    EXPECT_EQ(info.dir, PINDIR_OUTPUT);
    EXPECT_EQ(info.pFilter, filter.Get());
    // QueryPinInfo returns the filter with a reference that the caller must release.
    info.pFilter->Release();
    LPWSTR id = nullptr;
    ASSERT_EQ(pin->QueryId(&id), S_OK);
    // The id is a string apart from the pin's name: "1" here against "Out" above.
    EXPECT_STREQ(id, L"1");
    CoTaskMemFree(id);
    ComPtr<IMediaSeeking> seeking;
    EXPECT_EQ(pin.As(&seeking), S_OK);

    // Registration goes through the factory table, not the live filter.
    ComPtr<IAMovieSetup> setup;
    ASSERT_EQ(filter.As(&setup), S_OK);
    EXPECT_EQ(setup->Register(), S_FALSE);
    EXPECT_EQ(setup->Unregister(), S_FALSE);
}

TEST_F(FilterTest, StaysASourceInEveryState)
{
    ComPtr<IBaseFilter> source = LoadedFilter(Write(ShortModule(ModuleFormat::It, 1.0)));
    // The chain has a clock, so the one-second module plays in real time and is still going when
    // the flags are read after Run.
    GrabberChain chain(source.Get(), true);
    ASSERT_EQ(chain.Connected(), S_OK);
    ComPtr<IAMFilterMiscFlags> flags;
    ASSERT_EQ(source.As(&flags), S_OK);
    // 2 is AM_FILTER_MISC_FLAGS_IS_SOURCE; the same value has to come back stopped, paused and
    // running.
    EXPECT_EQ(flags->GetMiscFlags(), 2u);
    // S_FALSE: the graph completes the change asynchronously.
    const HRESULT paused = chain.graph.control->Pause();
    EXPECT_TRUE(paused == S_OK || paused == S_FALSE) << std::hex << paused;
    EXPECT_EQ(flags->GetMiscFlags(), 2u);
    const HRESULT running = chain.graph.control->Run();
    EXPECT_TRUE(running == S_OK || running == S_FALSE) << std::hex << running;
    EXPECT_EQ(flags->GetMiscFlags(), 2u);
    EXPECT_EQ(chain.graph.control->Stop(), S_OK);
}

TEST_F(FilterTest, ANewFilterHasNoFileAndNoTexts)
{
    ComPtr<IBaseFilter> filter = NewFilter();
    // 0x1234 is a marker that is compared and never followed: if it is still there after a failed
    // call, the output was not touched. The 0x5A fill does the same for the media type, whose
    // cbFormat then reads 0x5A5A5A5A.
    LPOLESTR name = reinterpret_cast<LPOLESTR>(0x1234);
    AM_MEDIA_TYPE type;
    std::memset(&type, 0x5A, sizeof type);
    EXPECT_EQ(FileSource(filter.Get())->GetCurFile(&name, &type), E_FAIL);
    EXPECT_EQ(name, reinterpret_cast<LPOLESTR>(0x1234)) << "the path output was written";
    EXPECT_EQ(type.cbFormat, 0x5A5A5A5Au) << "the media type output was written";
    // Without an output for the path the answer is E_POINTER, even though no file is loaded.
    EXPECT_EQ(FileSource(filter.Get())->GetCurFile(nullptr, nullptr), E_POINTER);

    ComPtr<IAMMediaContent> content = MediaContent(filter.Get());
    BSTR text = reinterpret_cast<BSTR>(0x1234);
    EXPECT_EQ(content->get_Title(&text), VFW_E_NOT_FOUND);
    EXPECT_EQ(content->get_Description(&text), VFW_E_NOT_FOUND);
    EXPECT_EQ(text, reinterpret_cast<BSTR>(0x1234));
    EXPECT_EQ(content->get_Title(nullptr), E_POINTER);
    EXPECT_EQ(content->get_Description(nullptr), E_POINTER);
}

TEST_F(FilterTest, RefusedLoadsKeepWhatWasLoadedBefore)
{
    const std::wstring good = Write(ShortModule(ModuleFormat::It, 0.2), "good");
    // The extension alone must not get a file accepted: these 300 equal bytes are named as an XM
    // module but are none.
    const std::wstring junk =
        Widen(module_writer::WriteBytesFile(std::vector<std::uint8_t>(300, 0x47), folder_.Path(), "junk.xm"));
    const std::wstring empty = Widen(module_writer::WriteBytesFile({}, folder_.Path(), "empty.it"));
    const std::wstring missing = Widen(folder_.File("missing.s3m"));
    const struct {
        const char* name;
        const wchar_t* path;
        HRESULT result;
    } refusals[] = {
        {"null path", nullptr, E_POINTER},         {"empty path", L"", E_FAIL},
        {"missing file", missing.c_str(), E_FAIL}, {"empty file", empty.c_str(), E_FAIL},
        {"not a module", junk.c_str(), E_FAIL},
    };
    // In the first pass each refusal must leave the filter without a file, in the second with the
    // good one. One filter goes through the whole table, so damage done by one refusal shows at
    // the latest in the next check.
    for (const bool loadedBefore : {false, true}) {
        ComPtr<IBaseFilter> filter = NewFilter();
        ComPtr<IFileSourceFilter> source = FileSource(filter.Get());
        if (loadedBefore) {
            ASSERT_EQ(source->Load(good.c_str(), nullptr), S_OK);
        }
        for (const auto& refusal : refusals) {
            SCOPED_TRACE(testing::Message() << refusal.name << (loadedBefore ? ", after a load" : ""));
            EXPECT_EQ(source->Load(refusal.path, nullptr), refusal.result);
            LPOLESTR name = nullptr;
            if (loadedBefore) {
                // CurrentFile also expects S_OK, so a filter that had forgotten its file would
                // fail here twice.
                EXPECT_EQ(CurrentFile(filter.Get()), good);
            } else {
                EXPECT_EQ(source->GetCurFile(&name, nullptr), E_FAIL);
            }
        }
    }
}

TEST_F(FilterTest, APathIsConvertedToTheAnsiCodePage)
{
    // "é" exists in every Western code page: the name converts as it is.
    const std::string written =
        module_writer::WriteModuleFile(ShortModule(ModuleFormat::It, 0.2), folder_.Path(), "a.it");
    // The module is written under a plain name and then copied with CopyFileW, because the writer
    // takes narrow names and this test wants to choose the exact wide one.
    const std::wstring western = Widen(folder_.Path()) + L"\\caf\u00e9.it";
    ASSERT_TRUE(CopyFileW(Widen(written).c_str(), western.c_str(), FALSE));
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the ANSI code page here is " << GetACP() << ", not 1252";
    }
    ComPtr<IBaseFilter> filter = NewFilter();
    ComPtr<IFileSourceFilter> source = FileSource(filter.Get());
    EXPECT_EQ(source->Load(western.c_str(), nullptr), S_OK);
    EXPECT_EQ(CurrentFile(filter.Get()), western) << "the wide path is what is recorded";
}

TEST_F(FilterTest, APathTheAnsiCodePageCannotHoldOpensThatFileAndNoOther)
{
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the ANSI code page here is " << GetACP() << ", not 1252";
    }
    // Code page 1252 lacks "Ā" (A with macron), which best fit turns into
    // "A", and "中", which becomes "?": each file is told by its title.
    const std::wstring folder = Widen(folder_.Path()) + L"\\";
    const struct {
        const char* name;
        // The first two names form a trap: best fit turns the second into "Ab.it", which exists,
        // so a lossy conversion would open the wrong file without an error and report "plain A".
        std::wstring path;
        const char* title;
    } files[] = {
        {"the look-alike beside it", folder + L"Ab.it", "plain A"},
        {"Latin outside the code page", folder + L"\u0100b.it", "A with macron"},
        {"CJK", folder + L"\u4e2d\u6587.it", "Chinese"},
    };
    for (const auto& file : files) {
        module_writer::ModuleDescription description = ShortModule(ModuleFormat::It, 0.2);
        description.title = file.title;
        const std::string written = module_writer::WriteModuleFile(description, folder_.Path(), "written.it");
        ASSERT_TRUE(CopyFileW(Widen(written).c_str(), file.path.c_str(), FALSE));
    }
    for (const DWORD runthrough : {1u, 0u}) {
        SCOPED_TRACE(runthrough != 0 ? "measured" : "not measured");
        // The setting reaches filters made afterwards, so it has to be written before NewFilter.
        // Both values must give the same files, titles and errors.
        SetSetting("InitialRunthrough", runthrough);
        ComPtr<IBaseFilter> filter = NewFilter();
        ComPtr<IFileSourceFilter> source = FileSource(filter.Get());
        // One filter loads the three files in turn, which leaves files[2] as the current one for
        // the refusals below.
        for (const auto& file : files) {
            SCOPED_TRACE(file.name);
            ASSERT_EQ(source->Load(file.path.c_str(), nullptr), S_OK);
            EXPECT_EQ(CurrentFile(filter.Get()), file.path);
            BSTR title = nullptr;
            EXPECT_EQ(MediaContent(filter.Get())->get_Title(&title), S_OK);
            // The title decides which file was really opened; the recorded path alone would be
            // right even if a look-alike had been read.
            EXPECT_EQ(Take(title), Widen(file.title));
        }
        // Neither as it stands nor by a look-alike: the open's own error,
        // and the file loaded before stays.
        const std::wstring missing = folder + L"\u0100 missing.it";
        // A missing file whose name the code page cannot hold reports the Win32 error, unlike the
        // plain E_FAIL for a missing file with an ordinary name in the refusals test above.
        EXPECT_EQ(source->Load(missing.c_str(), nullptr), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(CurrentFile(filter.Get()), files[2].path);
        const std::wstring junk = folder + L"\u0100 junk.it";
        const std::string junkWritten =
            module_writer::WriteBytesFile(std::vector<std::uint8_t>(300, 0x47), folder_.Path(), "junk.it");
        ASSERT_TRUE(CopyFileW(Widen(junkWritten).c_str(), junk.c_str(), FALSE));
        // This file exists and can be opened, so the failure comes from its contents and is E_FAIL
        // again.
        EXPECT_EQ(source->Load(junk.c_str(), nullptr), E_FAIL) << "not a module";
    }
}

TEST_F(FilterTest, GetCurFileGivesThePathAndACopyOfTheMediaType)
{
    const std::wstring path = Write(ShortModule(ModuleFormat::It, 0.2));
    ComPtr<IBaseFilter> filter = NewFilter();
    ComPtr<IFileSourceFilter> source = FileSource(filter.Get());

    // Without a media type: a stream of no particular subtype.
    ASSERT_EQ(source->Load(path.c_str(), nullptr), S_OK);
    EXPECT_EQ(CurrentFile(filter.Get()), path);
    LPOLESTR name = nullptr;
    AM_MEDIA_TYPE type = {};
    ASSERT_EQ(source->GetCurFile(&name, &type), S_OK);
    EXPECT_STREQ(name, path.c_str());
    CoTaskMemFree(name);
    EXPECT_TRUE(IsEqualGUID(type.majortype, MEDIATYPE_Stream));
    EXPECT_TRUE(IsEqualGUID(type.subtype, GUID_NULL));
    EXPECT_TRUE(type.bFixedSizeSamples);
    EXPECT_EQ(type.lSampleSize, 1u);
    EXPECT_EQ(type.cbFormat, 0u);
    EXPECT_EQ(type.pbFormat, nullptr);
    // Frees what the copy owns before `type` is filled again below.
    FreeMediaType(type);

    // With one: an equal type whose format block is the caller's own copy.
    BYTE format[6] = {1, 2, 3, 4, 5, 6};
    // The values differ from the defaults checked above, 7 against 1 for the sample size and 6
    // bytes against none for the format, so a filter that ignored the given type would be caught.
    AM_MEDIA_TYPE given = {};
    given.majortype = MEDIATYPE_Stream;
    given.subtype = MEDIASUBTYPE_NULL;
    given.formattype = FORMAT_None;
    given.lSampleSize = 7;
    given.cbFormat = sizeof format;
    given.pbFormat = format;
    ASSERT_EQ(source->Load(path.c_str(), &given), S_OK);
    ASSERT_EQ(source->GetCurFile(&name, &type), S_OK);
    CoTaskMemFree(name);
    EXPECT_TRUE(IsEqualGUID(type.majortype, given.majortype));
    EXPECT_TRUE(IsEqualGUID(type.formattype, given.formattype));
    EXPECT_EQ(type.lSampleSize, 7u);
    ASSERT_EQ(type.cbFormat, sizeof format);
    // The block must have equal bytes at another address. Handing out the caller's pointer would
    // make FreeMediaType free an array on the stack.
    EXPECT_NE(type.pbFormat, format);
    EXPECT_EQ(std::memcmp(type.pbFormat, format, sizeof format), 0);
    FreeMediaType(type);
}

// GetCurFile makes two allocations that can fail, the path and the format block. Each is refused
// in turn, and the caller must be left with nothing to free or release.
TEST_F(FilterTest, GetCurFileHandsOutAWholeCopyOrNothing)
{
    const std::wstring path = Write(ShortModule(ModuleFormat::It, 0.2));
    ComPtr<IBaseFilter> filter = NewFilter();
    ComPtr<IFileSourceFilter> source = FileSource(filter.Get());
    // A format block of a size nothing else here asks for, and a pUnk that
    // counts who holds it.
    BYTE format[37] = {};
    CountingUnknown unknown;
    AM_MEDIA_TYPE given = {};
    given.majortype = MEDIATYPE_Stream;
    given.cbFormat = sizeof format;
    given.pbFormat = format;
    given.pUnk = &unknown;
    ASSERT_EQ(source->Load(path.c_str(), &given), S_OK);
    // Measured after the load instead of assumed, so the checks do not depend on how many
    // references the filter takes.
    const long heldByTheFilter = unknown.references;

    const struct {
        const char* name;
        SIZE_T refusedBytes;
    } cases[] = {
        {"the path", (path.size() + 1) * sizeof(WCHAR)},
        {"the format block", sizeof format},
    };
    // Made after the load, so the load's own allocations are not affected, and on the thread that
    // calls GetCurFile, the one whose requests are refused.
    FailingTaskAllocation failing;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LPOLESTR name = reinterpret_cast<LPOLESTR>(0x1234);
        AM_MEDIA_TYPE type;
        std::memset(&type, 0x5A, sizeof type);
        failing.Refuse(c.refusedBytes);
        EXPECT_EQ(source->GetCurFile(&name, &type), E_OUTOFMEMORY);
        // One refusal shows that the failure came from the intended allocation. It is read before
        // Refuse(0), which starts the count again.
        EXPECT_EQ(failing.Refusals(), 1);
        failing.Refuse(0);
        // The two outputs differ on failure: the path is set to null, so no stale pointer or half
        // result reaches the caller, while the media type stays as it was.
        EXPECT_EQ(name, nullptr);
        EXPECT_EQ(type.cbFormat, 0x5A5A5A5Au) << "the media type output was written";
        EXPECT_EQ(unknown.references, heldByTheFilter) << "a reference was left to the caller";
    }

    // A whole copy carries a reference of the caller's own; the filter lets
    // go of its own when it goes.
    LPOLESTR name = nullptr;
    AM_MEDIA_TYPE type = {};
    ASSERT_EQ(source->GetCurFile(&name, &type), S_OK);
    EXPECT_EQ(unknown.references, heldByTheFilter + 1);
    CoTaskMemFree(name);
    FreeMediaType(type);
    // Released by hand because locals go in reverse order: `unknown` was declared after the filter
    // and would be destroyed while the filter still held a reference on it. The one reference left
    // is the test's own.
    source.Reset();
    filter.Reset();
    EXPECT_EQ(unknown.references, 1);
}

// Two threads load two records alternately while two others read. Every read must return the path
// and the media type of one and the same load.
TEST_F(FilterTest, GetCurFileDuringLoadsGivesOneWholeRecordThatWasLoaded)
{
    SetSetting("InitialRunthrough", 0); // quick loads: many in the time
    // Long names, each loaded with a media type of its own: a record handed
    // out half replaced shows in the name or in the pairing.
    struct Record {
        std::wstring path;
        AM_MEDIA_TYPE type;
    };
    // The sample size serves as a tag for the path: 1001 belongs to the name made of "a", 2002 to
    // the one made of "b".
    const auto recordOf = [&](char letter, ULONG sampleSize) {
        Record record{Write(ShortModule(ModuleFormat::It, 0.1), std::string(150, letter)), {}};
        record.type.majortype = MEDIATYPE_Stream;
        record.type.lSampleSize = sampleSize;
        return record;
    };
    const Record records[] = {recordOf('a', 1001), recordOf('b', 2002)};
    ComPtr<IBaseFilter> filter = NewFilter();
    ComPtr<IFileSourceFilter> source = FileSource(filter.Get());
    // Loaded before the threads start, so GetCurFile has a file to report from the first read on,
    // and any failure counts as wrong.
    ASSERT_EQ(source->Load(records[0].path.c_str(), &records[0].type), S_OK);

    // The threads count into atomics, and the expectations are checked on the test's thread after
    // the join.
    std::atomic<bool> stop{false};
    std::atomic<long> loads{0};
    std::atomic<long> reads{0};
    std::atomic<long> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            // The loaders start on different records, one going 0, 1, 0 and the other 1, 0, 1, so
            // that they compete over both.
            for (long i = t; !stop; ++i) {
                const auto& record = records[i % 2];
                // A failed load is not counted; if loads kept failing, the total would stay low
                // and the check at the end would fail.
                if (source->Load(record.path.c_str(), &record.type) == S_OK) {
                    ++loads;
                }
            }
        });
        threads.emplace_back([&] {
            while (!stop) {
                LPOLESTR name = nullptr;
                AM_MEDIA_TYPE type = {};
                if (source->GetCurFile(&name, &type) != S_OK) {
                    ++wrong;
                    continue;
                }
                // Both parts must match the same record: the "a" path with sample size 2002 is a
                // mixture of two loads and counts as wrong.
                const bool whole =
                    std::any_of(std::begin(records), std::end(records), [&](const auto& record) {
                        return record.path == name && record.type.lSampleSize == type.lSampleSize;
                    });
                wrong += whole ? 0 : 1;
                ++reads;
                CoTaskMemFree(name);
                FreeMediaType(type);
            }
        });
    }
    // Until both sides have done enough, however busy the machine is.
    const ULONGLONG deadline = GetTickCount64() + 30000;
    // Waits until both totals pass 100 or 30 seconds are over; in the second case the expectations
    // below report which side fell short.
    while ((loads <= 100 || reads <= 100) && GetTickCount64() < deadline) {
        Sleep(10);
    }
    // Must come before the join, since the threads loop until they see it.
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, 0) << "of " << reads << " records handed out during " << loads << " loads";
    EXPECT_GT(loads, 100);
    EXPECT_GT(reads, 100);
}

TEST_F(FilterTest, ReportsTheTitleAndTheSongMessage)
{
    const module_writer::ModuleDescription plain = ShortModule(ModuleFormat::It, 0.2);
    module_writer::ModuleDescription withMessage = plain;
    withMessage.title = "Song of Tralmo";
    withMessage.songMessage = "line one\rline two";
    module_writer::ModuleDescription untitled = plain;
    // An empty title is still a title: S_OK with an empty string, which Take keeps apart from a
    // null one. A module without a message gives VFW_E_NOT_FOUND instead.
    untitled.title = "";
    module_writer::ModuleDescription xm = ShortModule(ModuleFormat::Xm, 0.2);
    xm.title = "An XM";
    module_writer::ModuleDescription s3m = ShortModule(ModuleFormat::S3m, 0.2);
    s3m.title = "An S3M";
    // Bytes above ASCII are the ANSI code page's characters; every kind of
    // line break is kept as it is.
    module_writer::ModuleDescription aboveAscii = plain;
    // A hex escape runs on through every hex digit that follows. Here a space, and below a "v",
    // ends it; a letter from a to f in that place would be swallowed.
    aboveAscii.title = "Caf\xE9 \xC0 la carte";
    aboveAscii.songMessage = "na\xEFve\nline\r\nend";
    // Converted at run time because the expected characters depend on the machine's ANSI code
    // page. The strings must outlive the table, which keeps pointers into them.
    const std::wstring aboveAsciiTitle = fixtures::WideFromAnsi(aboveAscii.title);
    const std::wstring aboveAsciiMessage = fixtures::WideFromAnsi(aboveAscii.songMessage);
    const struct {
        const char* name;
        const module_writer::ModuleDescription* module;
        const wchar_t* title;
        HRESULT description;
        const wchar_t* message;
    } cases[] = {
        {"IT with texts above ASCII", &aboveAscii, aboveAsciiTitle.c_str(), S_OK, aboveAsciiMessage.c_str()},
        {"IT with a message", &withMessage, L"Song of Tralmo", S_OK, L"line one\rline two"},
        {"IT without", &plain, L"Tralmo test", VFW_E_NOT_FOUND, nullptr},
        {"IT with an empty title", &untitled, L"", VFW_E_NOT_FOUND, nullptr},
        {"XM", &xm, L"An XM", VFW_E_NOT_FOUND, nullptr},
        {"S3M", &s3m, L"An S3M", VFW_E_NOT_FOUND, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IBaseFilter> filter = LoadedFilter(Write(*c.module, c.name));
        ComPtr<IAMMediaContent> content = MediaContent(filter.Get());
        BSTR text = nullptr;
        EXPECT_EQ(content->get_Title(&text), S_OK);
        EXPECT_EQ(Take(text), c.title);
        // Take has freed the title, so the variable is given the marker again; where there is no
        // message, get_Description must leave it there.
        text = reinterpret_cast<BSTR>(0x1234);
        EXPECT_EQ(content->get_Description(&text), c.description);
        if (c.message != nullptr) {
            EXPECT_EQ(Take(text), c.message);
        } else {
            EXPECT_EQ(text, reinterpret_cast<BSTR>(0x1234));
        }
    }
}

TEST_F(FilterTest, EveryOtherMediaContentEntryIsNotServedAndTouchesNothing)
{
    ComPtr<IBaseFilter> filter = LoadedFilter(Write(ShortModule(ModuleFormat::It, 0.2)));
    ComPtr<IAMMediaContent> content = MediaContent(filter.Get());
    using Getter = HRESULT (STDMETHODCALLTYPE IAMMediaContent::*)(BSTR*);
    const struct {
        const char* name;
        Getter getter;
    } getters[] = {
        {"get_AuthorName", &IAMMediaContent::get_AuthorName},
        {"get_Rating", &IAMMediaContent::get_Rating},
        {"get_Copyright", &IAMMediaContent::get_Copyright},
        {"get_BaseURL", &IAMMediaContent::get_BaseURL},
        {"get_LogoURL", &IAMMediaContent::get_LogoURL},
        {"get_LogoIconURL", &IAMMediaContent::get_LogoIconURL},
        {"get_WatermarkURL", &IAMMediaContent::get_WatermarkURL},
        {"get_MoreInfoURL", &IAMMediaContent::get_MoreInfoURL},
        {"get_MoreInfoBannerImage", &IAMMediaContent::get_MoreInfoBannerImage},
        {"get_MoreInfoBannerURL", &IAMMediaContent::get_MoreInfoBannerURL},
        {"get_MoreInfoText", &IAMMediaContent::get_MoreInfoText},
    };
    for (const auto& g : getters) {
        BSTR text = reinterpret_cast<BSTR>(0x1234);
        // The member pointer is applied to the raw interface pointer, and the call still goes
        // through the interface's virtual table.
        EXPECT_EQ((content.Get()->*g.getter)(&text), E_NOTIMPL) << g.name;
        EXPECT_EQ(text, reinterpret_cast<BSTR>(0x1234)) << g.name;
    }
    // 77 is a marker like 0x1234: any other value afterwards means that a refused call wrote to
    // its output.
    UINT count = 77;
    EXPECT_EQ(content->GetTypeInfoCount(&count), E_NOTIMPL);
    EXPECT_EQ(count, 77u);
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(0x1234);
    EXPECT_EQ(content->GetTypeInfo(0, 0, &info), E_NOTIMPL);
    EXPECT_EQ(info, reinterpret_cast<ITypeInfo*>(0x1234));
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Title")};
    DISPID id = 77;
    EXPECT_EQ(content->GetIDsOfNames(IID_NULL, names, 1, 0, &id), E_NOTIMPL);
    EXPECT_EQ(id, 77);
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none = {};
    EXPECT_EQ(content->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              E_NOTIMPL);
    // VariantInit set VT_EMPTY, so the refused call must not have stored a result.
    EXPECT_EQ(result.vt, VT_EMPTY);
}

TEST_F(FilterTest, ALoadWhileRunningPlaysTheNewModule)
{
    // In real time: the first module would play for six seconds, the one
    // loaded while it plays lasts a third of one.
    const std::wstring longer = Write(ShortModule(ModuleFormat::It, 6.0), "longer");
    const std::wstring shorter = Write(ShortModule(ModuleFormat::Xm, 0.3), "shorter");
    ComPtr<IBaseFilter> source = LoadedFilter(longer);
    // The clock is needed: without one the six seconds could be rendered at once and be over
    // before the second load.
    GrabberChain chain(source.Get(), true);
    ASSERT_EQ(chain.Connected(), S_OK);
    ASSERT_TRUE(SUCCEEDED(chain.graph.control->Run()));
    // Two samples show that the first module is really streaming when it is replaced.
    ASSERT_TRUE(chain.collector.WaitForSamples(2, 5000));

    ASSERT_EQ(FileSource(source.Get())->Load(shorter.c_str(), nullptr), S_OK);
    EXPECT_EQ(CurrentFile(source.Get()), shorter);
    LONGLONG duration = 0;
    EXPECT_EQ(PinSeeking(source.Get())->GetDuration(&duration), S_OK);
    // The LL suffix makes the product 64 bits wide. A long has 32 bits on Windows, and a length
    // above about 14.1 million would overflow when multiplied by 152.
    EXPECT_EQ(duration, MeasuredLength(AnsiPath(shorter)) * 152LL);
    // The limit is shorter than the first module's six seconds, so a filter that went on with the
    // old one would run into it.
    ASSERT_TRUE(chain.graph.WaitForEvent(EC_COMPLETE, 3000)) << "the new module did not play to its end";
    EXPECT_EQ(chain.graph.control->Stop(), S_OK);

    // The new module's blocks count their sample times from 0 again, and
    // carry it whole from its start.
    const PlayedSince played =
        PlayedFromLast(chain.collector, [](const SinkEvent& sample) { return sample.start == 0; });
    ASSERT_TRUE(played.found);
    EXPECT_EQ(played.first.mediaStart, 0);
    // The bytes must equal DUMB's own rendering as 16-bit stereo at 44100 Hz, so a missing start
    // or a leftover block of the old module would show.
    EXPECT_TRUE(fixtures::SamePcm(played.bytes, RenderWithDumb(AnsiPath(shorter), 16, 2, 44100, 4096).bytes))
        << "not the new module from its start";
}

TEST_F(FilterTest, SettingsAreWrittenBackWhenTheLastReferenceGoes)
{
    // Comes before the filter is made, so that it starts from these values.
    settings_write_back::StoreTheValuesBefore();
    {
        ComPtr<IBaseFilter> source = LoadedFilter(Write(ShortModule(ModuleFormat::It, 0.3)));
        // Declared after `source`, so the chain and its graph go first at the end of the block,
        // and `source` lets go last.
        GrabberChain chain(source.Get(), false);
        ASSERT_EQ(chain.Connected(), S_OK);
        ASSERT_TRUE(chain.PlayToEnd(5000));
        EXPECT_EQ(chain.graph.control->Stop(), S_OK);

        // Nothing of the filter's is written while it lives...
        settings_write_back::ChangeTheVolumeBehindItsBack();
        ComPtr<IEnumPins> pins;
        EXPECT_EQ(source->EnumPins(pins.Receive()), S_OK);
        // Checked while the filter has played and stopped but is still referenced, so a write on
        // Stop would be caught here.
        EXPECT_TRUE(settings_write_back::NothingWrittenYet());
    }
    // ...and its own settings, bounded, once it has gone with every reference.
    EXPECT_TRUE(settings_write_back::WrittenBack());
}

TEST_F(FilterTest, NothingLeaksOverManyLives)
{
    const std::wstring path = Write(ShortModule(ModuleFormat::It, 0.2));
    const std::wstring junk =
        Widen(module_writer::WriteBytesFile(std::vector<std::uint8_t>(300, 0x47), folder_.Path(), "junk.it"));
    // One life covers a refused load, a first load and a load that replaces another, then each
    // kind of result the caller has to free, and a seek without a graph.
    const auto objectLife = [&] {
        ComPtr<IBaseFilter> filter = NewFilter();
        ComPtr<IFileSourceFilter> source = FileSource(filter.Get());
        EXPECT_EQ(source->Load(junk.c_str(), nullptr), E_FAIL);
        EXPECT_EQ(source->Load(path.c_str(), nullptr), S_OK);
        EXPECT_EQ(source->Load(path.c_str(), nullptr), S_OK);
        LPOLESTR name = nullptr;
        AM_MEDIA_TYPE type = {};
        EXPECT_EQ(source->GetCurFile(&name, &type), S_OK);
        CoTaskMemFree(name);
        FreeMediaType(type);
        BSTR title = nullptr;
        EXPECT_EQ(MediaContent(filter.Get())->get_Title(&title), S_OK);
        SysFreeString(title);
        LONGLONG position = 10000;
        EXPECT_EQ(
            PinSeeking(filter.Get())->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, 0),
            S_OK);
    };
    // This life adds the streaming side: connecting, playing to the end, seeking back while the
    // graph runs, and stopping.
    const auto streamingLife = [&] {
        ComPtr<IBaseFilter> filter = LoadedFilter(path);
        RecordingSink* sink = RecordingSink::Create();
        // Keeps the sink alive for as long as the raw pointer is used here.
        ComPtr<IBaseFilter> sinkFilter = Adopt(sink);
        Graph graph;
        EXPECT_EQ(ConnectStraight(graph, filter.Get(), sinkFilter.Get(), sink->InputPin()), S_OK);
        EXPECT_EQ(graph.control->Run(), S_OK);
        EXPECT_TRUE(sink->WaitForEndOfStream(5000));
        sink->ClearEvents();
        LONGLONG position = 0;
        EXPECT_EQ(
            PinSeeking(filter.Get())->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, 0),
            S_OK);
        // The seek to 0 plays the module a second time within the same life, so an end of stream
        // is awaited again.
        EXPECT_TRUE(sink->WaitForEndOfStream(5000));
        EXPECT_EQ(graph.control->Stop(), S_OK);
    };
    // Wine's filter graph keeps a few bytes of its own for every graph made;
    // that much is allowed for.
    const auto graphLife = [] { Graph graph; };
    // Lazily made state (COM's caches, the module heap) settles in the first lives.
    const auto growthOver = [](const std::function<void()>& life, int repeats) {
        return HeapGrowthOver(life, repeats, 3);
    };
    // With 30 lives the limit is 30 bytes in all: a single block of 16 bytes lost in each life
    // would add up to 480.
    constexpr int kRepeats = 30;
    // Measured with empty graphs over the same number of lives, so that it can be taken straight
    // off the streaming result. Object lives make no graph and need no such allowance.
    const std::ptrdiff_t wineGraphs = growthOver(graphLife, kRepeats);
    // Less than a byte per life: anything of ours left behind shows.
    EXPECT_LT(growthOver(objectLife, kRepeats), kRepeats) << "loads, texts, seeks";
    EXPECT_LT(growthOver(streamingLife, kRepeats) - wineGraphs, kRepeats) << "a stream played and sought";
}

} // namespace
