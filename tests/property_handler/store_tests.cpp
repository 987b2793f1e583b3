// tralmo_props.dll's property store, made through the DLL's class factory and
// initialised over the shell's own file streams, as the search indexer and
// Explorer use it: the keys and values for modules of each format, the
// duration as the play time of the length the filter measures for the same
// file, and what it refuses.
#include "benchmark_modules.h"
#include "filter_fixture.h"
#include "heap_usage.h"
#include "hostile_modules.h"
#include "module_properties.h"
#include "property_handler_dll.h"
#include "song_modules.h"
#include "system_code_page.h"

#include <gtest/gtest.h>

#include <propkey.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using module_writer::ModuleDescription;
using module_writer::ModuleFormat;

// Both parts are needed: System.Title and System.Comment share one format id and differ only in
// their pid.
bool SameKey(const PROPERTYKEY& left, const PROPERTYKEY& right)
{
    return IsEqualGUID(left.fmtid, right.fmtid) && left.pid == right.pid;
}

// A key not known here still gets a text, so an unexpected key in a store makes the list of names
// differ and is not passed over.
const char* KeyName(const PROPERTYKEY& key)
{
    if (SameKey(key, PKEY_Title)) {
        return "System.Title";
    }
    if (SameKey(key, PKEY_Media_Duration)) {
        return "System.Media.Duration";
    }
    if (SameKey(key, PKEY_Comment)) {
        return "System.Comment";
    }
    if (SameKey(key, PKEY_Media_SubTitle)) {
        return "System.Media.SubTitle";
    }
    return "another key";
}

// Keeps the order in which the store gives its keys, so comparing the names checks that order too.
std::vector<std::string> KeyNames(const std::vector<StoreEntry>& entries)
{
    std::vector<std::string> names;
    for (const StoreEntry& entry : entries) {
        names.push_back(KeyName(entry.key));
    }
    return names;
}

// 64 patterns of 64 rows at speed 31 and tempo 32: about 2 h 45 min of one
// note, measured across hundreds of the measurement's 30-second steps.
ModuleDescription HoursLongModule()
{
    // A row lasts 31 ticks of 2.5 / 32 s, which is about 2.42 s, and 4096 rows of that make 9920
    // s.
    ModuleDescription module = module_writer::SimpleModule(ModuleFormat::It, 64 * 64, 31, 32);
    module.title = "Hours long";
    return module;
}

// Four patterns at the same pace: about ten minutes, measured in a small
// fraction of the handler's bound however busy the machine.
ModuleDescription TenMinutesModule()
{
    // 256 rows of about 2.42 s make 620 s.
    ModuleDescription module = module_writer::SimpleModule(ModuleFormat::It, 4 * 64, 31, 32);
    module.title = "Ten minutes";
    return module;
}

// Puts the property handler and the filter over the same file, so that the store's duration can be
// checked against the filter's own measurement and not against numbers written down here.
class PropertyStoreTest : public FilterTest {
protected:
    ComPtr<IInitializeWithStream> NewHandler()
    {
        ComPtr<IInitializeWithStream> handler;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. Callers therefore test the handler for null themselves.
        EXPECT_EQ(dll_.CreateHandler(IID_IInitializeWithStream, handler.ReceiveVoid()), S_OK);
        return handler;
    }

    // A new handler initialised over the file at `path`; null when that failed.
    ComPtr<IPropertyStore> StoreOver(const std::wstring& path)
    {
        ComPtr<IInitializeWithStream> handler = NewHandler();
        ComPtr<IPropertyStore> store;
        // The stream is a temporary, and the test's reference to it ends with this condition. The
        // store returned is another interface of the same handler, and its reference keeps the
        // object alive once `handler` goes out of scope.
        if (handler && handler->Initialize(FileStream(AnsiPath(path)).Get(), STGM_READ) == S_OK) {
            EXPECT_EQ(handler.As(&store), S_OK);
        }
        return store;
    }

    // The play time of the length the filter measures for the same file:
    // its duration is that length times 152, exactly, and the store's is
    // length * 10^7 / 65536 to the nearest 100 ns, halves up.
    std::uint64_t PlayTimeOfFiltersLength(const std::wstring& path)
    {
        const ComPtr<IBaseFilter> filter = LoadedFilter(path);
        const ComPtr<IMediaSeeking> seeking = PinSeeking(filter.Get());
        // The starting value is no multiple of 152, so a call that leaves it unset fails the
        // remainder check as well.
        LONGLONG duration = -1;
        EXPECT_EQ(seeking->GetDuration(&duration), S_OK);
        // With a remainder the division below would lose part of the length, and the expected play
        // time would be wrong.
        EXPECT_EQ(duration % 152, 0) << "duration " << duration;
        const std::uint64_t lengthModule = static_cast<std::uint64_t>(duration / 152);
        // Adding 32768, half the divisor, rounds to the nearest. A length of 1 gives 10032768 /
        // 65536 = 153, where plain division would give 152; a length of 65536 gives 10000000, one
        // second.
        return (lengthModule * 10000000 + 32768) / 65536;
    }

    static PropertyHandlerDll dll_;
};

// One loaded DLL serves all the tests of this fixture. CanUnloadNow speaks for the whole DLL, so a
// test must release its objects or it spoils that check in another test.
PropertyHandlerDll PropertyStoreTest::dll_;

// What a store over the module must hold, with `keys` in the store's order. An empty title,
// comment or subtitle means that the property must be missing, not that it is an empty text. The
// name serves as file name and test name, so it has to be unique and keep to letters, digits and
// underscores.
struct ModuleCase {
    const char* name;
    ModuleDescription description;
    std::vector<std::string> keys;
    std::wstring title;
    std::wstring comment;
    std::wstring subtitle = std::wstring(); // the count of songs, for a module of several
};

// Sets both texts whatever the description held before: leaving out the message clears it.
ModuleDescription Described(ModuleDescription description, const std::string& title,
                            const std::string& songMessage = std::string())
{
    description.title = title;
    description.songMessage = songMessage;
    return description;
}

// The texts cover what the store changes on the way. Blanks and tabs at the end of a title are
// cut, and a title of blanks alone counts as none. In a message a lone \r or \n becomes \r\n,
// while an existing \r\n stays one break. Texts above ASCII are expected through WideFromAnsi, the
// same conversion for title and message, and not as fixed wide characters.
std::vector<ModuleCase> ModuleCases()
{
    const std::vector<std::string> titleAndDuration = {"System.Title", "System.Media.Duration"};
    return {
        {"it", Described(ShortModule(ModuleFormat::It, 1.0), "An IT title"), titleAndDuration, L"An IT title",
         L""},
        {"xm", Described(ShortModule(ModuleFormat::Xm, 1.0), "An XM title"), titleAndDuration, L"An XM title",
         L""},
        {"s3m", Described(ShortModule(ModuleFormat::S3m, 1.0), "An S3M title"), titleAndDuration,
         L"An S3M title", L""},
        {"mod", Described(ShortModule(ModuleFormat::Mod, 1.0), "A MOD title"), titleAndDuration,
         L"A MOD title", L""},
        {"it_with_a_song_message",
         Described(ShortModule(ModuleFormat::It, 1.0), "Messaged",
                   "line one\rline two\r\rafter a blank line"),
         {"System.Title", "System.Media.Duration", "System.Comment"},
         L"Messaged",
         L"line one\r\nline two\r\n\r\nafter a blank line"},
        {"it_with_texts_above_ascii_and_every_line_break",
         Described(ShortModule(ModuleFormat::It, 1.0), "Caf\xE9 \xC0 la carte",
                   "na\xEFve\nline\r\nend\rlast"),
         {"System.Title", "System.Media.Duration", "System.Comment"},
         fixtures::WideFromAnsi("Caf\xE9 \xC0 la carte"),
         fixtures::WideFromAnsi("na\xEFve") + L"\r\nline\r\nend\r\nlast"},
        {"it_without_a_title",
         Described(ShortModule(ModuleFormat::It, 1.0), ""),
         {"System.Media.Duration"},
         L"",
         L""},
        {"xm_without_a_title",
         Described(ShortModule(ModuleFormat::Xm, 1.0), ""),
         {"System.Media.Duration"},
         L"",
         L""},
        {"it_with_a_padded_title", Described(ShortModule(ModuleFormat::It, 1.0), "Padded  \t  "),
         titleAndDuration, L"Padded", L""},
        {"xm_titled_with_blanks_alone",
         Described(ShortModule(ModuleFormat::Xm, 1.0), "        "),
         {"System.Media.Duration"},
         L"",
         L""},
        {"it_looping_back", Described(module_writer::LoopingModule(ModuleFormat::It, 40), "Loops"),
         titleAndDuration, L"Loops", L""},
        {"xm_looping_back", Described(module_writer::LoopingModule(ModuleFormat::Xm, 40), "Loops"),
         titleAndDuration, L"Loops", L""},
        {"it_ten_minutes", TenMinutesModule(), titleAndDuration, L"Ten minutes", L""},
        // The duration stays the first song's, which the filter plays.
        {"s3m_of_three_songs",
         Described(module_writer::SongModules(ModuleFormat::S3m)[1].description, "Songs"),
         {"System.Title", "System.Media.Duration", "System.Media.SubTitle"},
         L"Songs",
         L"",
         L"3 songs"},
    };
}

class EachModule : public PropertyStoreTest, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(EachModule, GivesItsKeysWithThePlayTimeAsItsDuration)
{
    const ModuleCase& module = GetParam();
    const std::wstring path = Write(module.description, module.name);
    const ComPtr<IPropertyStore> store = StoreOver(path);
    ASSERT_TRUE(store);

    const std::vector<StoreEntry> entries = ReadStore(store.Get());
    // The whole list is compared, so a key too many fails just as a missing one does.
    EXPECT_EQ(KeyNames(entries), module.keys);

    const StoreValue title = ValueOf(store.Get(), PKEY_Title);
    // The type is checked beside the text because StoreValue's text is empty by default: a title
    // present as an empty string would pass on the text alone.
    EXPECT_EQ(title.type, module.title.empty() ? VT_EMPTY : VT_LPWSTR);
    EXPECT_EQ(title.text, module.title);

    const StoreValue comment = ValueOf(store.Get(), PKEY_Comment);
    EXPECT_EQ(comment.type, module.comment.empty() ? VT_EMPTY : VT_LPWSTR);
    EXPECT_EQ(comment.text, module.comment);

    const StoreValue subtitle = ValueOf(store.Get(), PKEY_Media_SubTitle);
    EXPECT_EQ(subtitle.type, module.subtitle.empty() ? VT_EMPTY : VT_LPWSTR);
    EXPECT_EQ(subtitle.text, module.subtitle);

    const StoreValue duration = ValueOf(store.Get(), PKEY_Media_Duration);
    EXPECT_EQ(duration.type, VT_UI8);
    // The filter is loaded over the same file to give the expected number, so this fails when the
    // two measure a module differently.
    EXPECT_EQ(duration.number, PlayTimeOfFiltersLength(path));
    // Without this, a measurement of zero on both sides would pass the comparison above.
    EXPECT_GT(duration.number, 0u);
}

// The case's name becomes part of the test's name, so a failure says which module it was.
INSTANTIATE_TEST_SUITE_P(Modules, EachModule, ::testing::ValuesIn(ModuleCases()),
                         [](const ::testing::TestParamInfo<ModuleCase>& info) { return info.param.name; });

// Minutes-long modules, where the filter's media time (times 152) and the play
// time part by seconds: the benchmark's busy ones, and an empty 8 min 19 s.
TEST_F(PropertyStoreTest, DurationOfLongModulesIsTheirPlayTime)
{
    // One unit of length is 152 in the filter's time but about 152.59 in play time, a difference
    // of some 0.4 %. In a module of a second that is a few milliseconds; in one of 499 s it is
    // about 1.9 s, so a store giving the filter's time by mistake stands out.
    std::vector<std::pair<std::string, std::wstring>> modules;
    for (const BenchmarkModuleDescription& module : BenchmarkModuleDescriptions()) {
        modules.emplace_back(module.name, Write(module.description, module.name));
    }
    // 206 rows of 2.42 s (speed 31, tempo 32).
    modules.emplace_back("eight_minutes",
                         Write(module_writer::SimpleModule(ModuleFormat::It, 206, 31, 32), "eight_minutes"));
    for (const auto& [name, path] : modules) {
        const ComPtr<IPropertyStore> store = StoreOver(path);
        ASSERT_TRUE(store) << name;
        const StoreValue duration = ValueOf(store.Get(), PKEY_Media_Duration);
        EXPECT_EQ(duration.type, VT_UI8) << name;
        EXPECT_EQ(duration.number, PlayTimeOfFiltersLength(path)) << name;
        // 110 s in units of 100 ns. It makes sure the modules really are long enough for the two
        // times to part clearly.
        EXPECT_GT(duration.number, 110 * 10000000ull) << name;
    }
}

// Calls ReadModuleProperties directly because the bound is a parameter there, while the handler
// brings its own.
TEST_F(PropertyStoreTest, AMeasurementPastItsBoundGivesTheOtherPropertiesWithoutADuration)
{
    const std::vector<std::uint8_t> bytes = module_writer::WriteModule(HoursLongModule());
    ModuleProperties properties;
    ASSERT_EQ(ReadModuleProperties(bytes.data(), bytes.size(), std::chrono::milliseconds(0), properties),
              S_OK);
    // Running out of time is not a failure: the call gives S_OK and the title, and only the
    // duration is missing.
    EXPECT_FALSE(properties.DurationReference);
    EXPECT_EQ(properties.Title, L"Hours long");

    // A bound far from what the measurement needs on either side: none, and
    // a minute.
    ASSERT_EQ(ReadModuleProperties(bytes.data(), bytes.size(), std::chrono::minutes(1), properties), S_OK);
    // The same `properties` object is used again, so the second call must also fill in what the
    // first one left unset.
    EXPECT_TRUE(properties.DurationReference);
}

// Through the handler, with its own bound: a module whose measurement takes
// seconds (rows that never end make it measure for hours) gives its other
// properties without a duration.
TEST_F(PropertyStoreTest, AModuleFarPastTheHandlersBoundHasNoDuration)
{
    const module_writer::HostileModule module = module_writer::HostileModuleNamed("it-patterns-without-rows");
    const ComPtr<IInitializeWithStream> handler = NewHandler();
    ASSERT_TRUE(handler);
    // Initialize must succeed although the measurement is given up; a missing duration is no
    // reason to refuse the module.
    ASSERT_EQ(handler->Initialize(MemoryStream(module.bytes).Get(), STGM_READ), S_OK);
    ComPtr<IPropertyStore> store;
    ASSERT_EQ(handler.As(&store), S_OK);
    EXPECT_EQ(ValueOf(store.Get(), PKEY_Media_Duration).type, VT_EMPTY);
}

struct RefusedCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

// Takes the characters alone, without a terminating null.
std::vector<std::uint8_t> Text(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<RefusedCase> RefusedCases()
{
    std::vector<std::uint8_t> truncatedIt = module_writer::WriteModule(ShortModule(ModuleFormat::It, 1.0));
    // The bytes begin as a real IT module does and stop after 48, so recognising the start of the
    // file is not enough to accept it.
    truncatedIt.resize(48);
    return {
        {"empty", {}},
        {"text", Text("This is no module.\r\n")},
        {"zeros", std::vector<std::uint8_t>(4096, 0)},
        {"wave_header", {'R', 'I', 'F', 'F', 0x24, 0x08, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}},
        {"it_header_alone", truncatedIt},
    };
}

class EachNonModule : public PropertyStoreTest, public ::testing::WithParamInterface<RefusedCase> {};

// A refusal must leave the object usable: the store can still be asked for, and it answers with no
// keys and VT_EMPTY instead of an error or values read halfway.
TEST_P(EachNonModule, IsRefusedAsABadFormatLeavingTheStoreEmpty)
{
    const ComPtr<IInitializeWithStream> handler = NewHandler();
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->Initialize(MemoryStream(GetParam().bytes).Get(), STGM_READ),
              HRESULT_FROM_WIN32(ERROR_BAD_FORMAT));
    ComPtr<IPropertyStore> store;
    ASSERT_EQ(handler.As(&store), S_OK);
    EXPECT_TRUE(ReadStore(store.Get()).empty());
    EXPECT_EQ(ValueOf(store.Get(), PKEY_Title).type, VT_EMPTY);
}

INSTANTIATE_TEST_SUITE_P(NonModules, EachNonModule, ::testing::ValuesIn(RefusedCases()),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST_F(PropertyStoreTest, AStreamPastTheSizeBoundIsRefusedUnread)
{
    // A sparse file: its size says too much before anything is read.
    const std::string path = folder_.File("large.it");
    {
        HANDLE file =
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER size;
        // 67108865 bytes, one more than 64 MiB.
        size.QuadPart = (64 << 20) + 1;
        EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
        // Sets the length at the file pointer, so the file grows to full size without its content
        // being written.
        EXPECT_TRUE(SetEndOfFile(file));
        // The file was opened without sharing, so it has to be closed before the stream can open
        // it.
        CloseHandle(file);
    }
    const ComPtr<IInitializeWithStream> handler = NewHandler();
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->Initialize(FileStream(path).Get(), STGM_READ),
              HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE));
}

TEST_F(PropertyStoreTest, RefusesEveryWriteAndASecondInitialize)
{
    const std::wstring path = Write(Described(ShortModule(ModuleFormat::It, 1.0), "Kept", "kept message"));
    const ComPtr<IInitializeWithStream> handler = NewHandler();
    ASSERT_TRUE(handler);
    // Refused for its mode alone. It must not count as the one initialisation allowed, since the
    // next call on the same handler has to succeed.
    EXPECT_EQ(handler->Initialize(FileStream(AnsiPath(path)).Get(), STGM_READWRITE), STG_E_ACCESSDENIED);
    ASSERT_EQ(handler->Initialize(FileStream(AnsiPath(path)).Get(), STGM_READ), S_OK);
    ComPtr<IPropertyStore> store;
    ASSERT_EQ(handler.As(&store), S_OK);
    const std::vector<StoreEntry> before = ReadStore(store.Get());

    // Differs from the first module in format, length and title, so values taken over from it
    // would show in the comparison at the end.
    const std::wstring otherPath = Write(Described(ShortModule(ModuleFormat::Xm, 2.0), "Other"), "other");
    EXPECT_EQ(handler->Initialize(FileStream(AnsiPath(otherPath)).Get(), STGM_READ),
              HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED));

    PROPVARIANT text;
    PropVariantInit(&text);
    text.vt = VT_LPWSTR;
    // The member is not const, hence the cast. The variant points at a literal, so it must not be
    // passed to PropVariantClear, which would try to free it.
    text.pwszVal = const_cast<LPWSTR>(L"written");
    EXPECT_EQ(store->SetValue(PKEY_Title, text), STG_E_ACCESSDENIED);
    // A key the store does not hold is refused in the same way as one it does.
    EXPECT_EQ(store->SetValue(PKEY_Music_Artist, text), STG_E_ACCESSDENIED);
    EXPECT_EQ(store->Commit(), STG_E_ACCESSDENIED);

    ComPtr<IPropertyStoreCapabilities> capabilities;
    ASSERT_EQ(handler.As(&capabilities), S_OK);
    for (const PROPERTYKEY& key : {PKEY_Title, PKEY_Media_Duration, PKEY_Comment, PKEY_Music_Artist}) {
        // S_FALSE is a success code, so the exact value is compared; SUCCEEDED would not tell
        // writable from not writable.
        EXPECT_EQ(capabilities->IsPropertyWritable(key), S_FALSE) << KeyName(key);
    }

    const std::vector<StoreEntry> after = ReadStore(store.Get());
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_TRUE(SameKey(after[i].key, before[i].key));
        EXPECT_EQ(after[i].value.text, before[i].value.text);
        EXPECT_EQ(after[i].value.number, before[i].value.number);
    }
}

// The inner block ends the life of the handler and the store before the DLL is asked again. While
// they live CanUnloadNow must say S_FALSE, and S_OK once the last reference is gone.
TEST_F(PropertyStoreTest, NullPointersAndTheDllsLifetime)
{
    {
        const ComPtr<IInitializeWithStream> handler = NewHandler();
        ASSERT_TRUE(handler);
        EXPECT_EQ(dll_.CanUnloadNow(), S_FALSE);
        EXPECT_EQ(handler->Initialize(nullptr, STGM_READ), E_POINTER);
        ComPtr<IPropertyStore> store;
        ASSERT_EQ(handler.As(&store), S_OK);
        EXPECT_EQ(store->GetCount(nullptr), E_POINTER);
        EXPECT_EQ(store->GetAt(0, nullptr), E_POINTER);
        EXPECT_EQ(store->GetValue(PKEY_Title, nullptr), E_POINTER);
        // Not initialised: nothing in it.
        EXPECT_TRUE(ReadStore(store.Get()).empty());
    }
    EXPECT_EQ(dll_.CanUnloadNow(), S_OK);
}

// Both the number of runs and the limit on the growth. A leak that adds at least one to the
// measured growth in each run reaches 100 and fails, while a few one-time allocations still pass.
constexpr int kStoreRepeats = 100;

TEST_F(PropertyStoreTest, NothingIsLeftBehindByAStoreOrARefusal)
{
    const std::wstring path = Write(Described(ShortModule(ModuleFormat::It, 1.0), "Title", "a\rmessage"));
    // Begins with the signature of an IT module, so it is not turned away by its first bytes
    // alone.
    const std::vector<std::uint8_t> junk = Text("IMPM but nothing that follows makes a module");
    // Written once, outside the measured runs, so its own memory does not count as growth.
    const std::vector<std::uint8_t> hoursLong = module_writer::WriteModule(HoursLongModule());

    EXPECT_LT(HeapGrowthOver(
                  [&] {
                      const ComPtr<IPropertyStore> store = StoreOver(path);
                      ASSERT_TRUE(store);
                      // Title, duration and comment. Reading them all makes each run cover the
                      // values copied out as well as the store itself.
                      EXPECT_EQ(ReadStore(store.Get()).size(), 3u);
                  },
                  kStoreRepeats),
              kStoreRepeats);
    EXPECT_LT(HeapGrowthOver(
                  [&] {
                      const ComPtr<IInitializeWithStream> handler = NewHandler();
                      EXPECT_EQ(handler->Initialize(MemoryStream(junk).Get(), STGM_READ),
                                HRESULT_FROM_WIN32(ERROR_BAD_FORMAT));
                  },
                  kStoreRepeats),
              kStoreRepeats);
    // A measurement given up at its bound leaves nothing behind.
    EXPECT_LT(HeapGrowthOver(
                  [&] {
                      // Made anew in each run and destroyed at its end, so the texts it holds are
                      // not taken for a leak.
                      ModuleProperties properties;
                      EXPECT_EQ(ReadModuleProperties(hoursLong.data(), hoursLong.size(),
                                                     std::chrono::milliseconds(0), properties),
                                S_OK);
                      EXPECT_FALSE(properties.DurationReference);
                  },
                  kStoreRepeats),
              kStoreRepeats);
}

} // namespace
