// tralmo.dll registered and unregistered by Wine's regsvr32, and every entry
// checked as it lands in the registry: type, data and byte length.
#include "com_initialization.h"
#include "com_ptr.h"
#include "filter_mapper_lookup.h"
#include "guid_string.h"
#include "module_extensions.h"
#include "module_source_filter_clsid.h"
#include "module_stream_subtypes.h"
#include "registry_entries.h"
#include "registry_probe.h"
#include "tralmo_registration.h"

#include <gtest/gtest.h>

#include <dshow.h>
#include <uuids.h>

#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

namespace re = registry_entries;

namespace {

// A class id in registry text form that differs from our filter's, used wherever a test needs an
// entry belonging to another program. One test also uses it as the name of a subtype key.
const char kOtherFilterClsid[] = "{11111111-2222-3333-4444-555555555555}";

// The text is copied into the returned string within the one statement, so nothing points into
// FormatGuid's result afterwards.
std::string FilterClsidText()
{
    return FormatGuid(CLSID_ModuleSourceFilter).data();
}

// Folds one wchar_t at a time under the current C locale. It is meant for comparing paths without
// regard to case, so both sides of a comparison have to pass through it.
std::wstring Lowercase(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// Drops every zero byte, the terminator included, and widens each remaining byte to one character:
// 43 3A 00 becomes L"C:". No code page is applied, so the result matches the real path only while
// that path is plain ASCII.
std::wstring WideFromRegistryString(const RegistryData& data)
{
    std::wstring text;
    for (BYTE byte : data.bytes) {
        if (byte != 0) {
            text += static_cast<wchar_t>(byte);
        }
    }
    return text;
}

// Everything registration writes, read back as one comparable tree.
RegistrySnapshot SnapshotOfRegistration()
{
    RegistrySnapshot all;
    // Any root other than HKEY_CLASSES_ROOT is labelled HKLM, so only these two roots may be
    // passed. The prefix keeps entries of the same name under the two roots apart in the merged
    // map.
    const auto add = [&all](HKEY root, const std::string& path) {
        const RegistrySnapshot part = SnapshotRegistryTree(root, path);
        const std::string rootName = root == HKEY_CLASSES_ROOT ? "HKCR\\" : "HKLM\\";
        for (const auto& [name, data] : part) {
            all[rootName + name] = data;
        }
    };
    add(HKEY_CLASSES_ROOT, ComClassKey());
    add(HKEY_CLASSES_ROOT, FilterMapperInstanceKey());
    // This key is shared with other programs and is taken whole, so a comparison of two snapshots
    // also notices changes to entries that are not ours.
    add(HKEY_CLASSES_ROOT, re::kMediaTypeExtensionsKey);
    add(HKEY_CLASSES_ROOT, re::kMimeEntryKey);
    add(HKEY_LOCAL_MACHINE, re::kPlayerExtensionsKey);
    add(HKEY_LOCAL_MACHINE, re::kPlayerDescriptionsKey);
    add(HKEY_LOCAL_MACHINE, re::kPlayerTypesKey);
    for (const char* extension : kModuleExtensions) {
        add(HKEY_CLASSES_ROOT, extension);
    }
    for (const GUID* subtype : kModuleStreamSubtypes) {
        add(HKEY_CLASSES_ROOT, StreamSubtypeKey(*subtype));
    }
    return all;
}

// Whether the filter mapper offers our filter for a PCM audio output pin at `merit` or above.
bool OfferedForPcmOutput(DWORD merit)
{
    std::vector<std::wstring> classIds;
    // EXPECT rather than ASSERT, because a GoogleTest ASSERT returns without a value and cannot
    // stand in a function that returns bool. After a failed lookup the test is already marked as
    // failed, whatever the answer below. COM must be initialized by the caller.
    EXPECT_EQ(FiltersWithPcmOutput(merit, &classIds), S_OK);
    return NamesClass(classIds, CLSID_ModuleSourceFilter);
}

// The tests share one real registry, so each starts and ends by forgetting our registration. They
// count on this to remove the media player lists too: some tests create them, while
// CreatesNoMediaPlayerListThatIsMissing expects them absent.
class Registration : public ::testing::Test {
protected:
    void SetUp() override { ForgetTralmoRegistration(); }
    void TearDown() override { ForgetTralmoRegistration(); }

    // Registration writes its player description and type values only into lists that already
    // exist, so a test that expects those values must call this before RunRegsvr32(false).
    static void CreatePlayerLists()
    {
        CreateRegistryKey(HKEY_LOCAL_MACHINE, re::kPlayerDescriptionsKey);
        CreateRegistryKey(HKEY_LOCAL_MACHINE, re::kPlayerTypesKey);
    }
};

TEST_F(Registration, WritesTheComClassAndTheFilterMapperEntry)
{
    // The argument chooses between registering (false) and unregistering (true), and the result is
    // regsvr32's exit code, 0 for success. ASSERT stops here because every later check reads what
    // this run wrote.
    ASSERT_EQ(RunRegsvr32(false), 0u);

    // A null value name reads the key's default value.
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, ComClassKey(), nullptr),
              StringData("Tralmo Source Filter"));
    const auto server = ReadRegistryValue(HKEY_CLASSES_ROOT, ComClassKey() + "\\InprocServer32", nullptr);
    ASSERT_TRUE(server.has_value());
    // The path comparison below looks only at the bytes, so the value's type needs a check of its
    // own.
    EXPECT_EQ(server->type, static_cast<DWORD>(REG_SZ));
    // Wine may spell the path in another case than we did.
    EXPECT_EQ(Lowercase(WideFromRegistryString(*server)), Lowercase(TralmoDllPath()));
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, ComClassKey() + "\\InprocServer32", "ThreadingModel"),
              StringData("Both"));
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, FilterMapperInstanceKey(), "FriendlyName"),
              StringData("Tralmo Source Filter"));
}

TEST_F(Registration, OffersTheFilterForPcmOutputAtNormalMerit)
{
    ASSERT_EQ(RunRegsvr32(false), 0u);
    // Stays alive to the end of the test, which keeps COM up for both lookups.
    const ComInitialization com(COINIT_MULTITHREADED);
    ASSERT_EQ(com.Result(), S_OK);

    EXPECT_TRUE(OfferedForPcmOutput(MERIT_NORMAL));
    // Together the two checks pin the merit exactly: still offered when MERIT_NORMAL is demanded,
    // no longer offered at one above it.
    EXPECT_FALSE(OfferedForPcmOutput(MERIT_NORMAL + 1));
}

TEST_F(Registration, WritesEveryExtensionEntryFileTypeAndTheMimeEntry)
{
    CreatePlayerLists();
    ASSERT_EQ(RunRegsvr32(false), 0u);

    for (const char* extension : kModuleExtensions) {
        SCOPED_TRACE(extension);
        const auto sourceFilter =
            ReadRegistryValue(HKEY_CLASSES_ROOT, MediaTypeExtensionKey(extension), "Source Filter");
        // The class id is spelled out rather than taken from FilterClsidText(), so a changed
        // constant in the code makes this fail instead of changing both sides alike.
        EXPECT_EQ(sourceFilter, StringData("{7A4E2B91-C5D3-4E8F-9B16-2D40F8A6C357}"));
        // 32 hex digits, 4 hyphens and 2 braces make 38 characters, and the terminator makes 39
        // bytes. A missing value falls back to empty data and fails the check instead of
        // dereferencing an empty optional.
        EXPECT_EQ(sourceFilter.value_or(RegistryData()).bytes.size(), 39u);
        EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, PlayerExtensionKey(extension), "Permissions"),
                  DwordData(15));
        EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, PlayerExtensionKey(extension), "Runtime"),
                  DwordData(7));
        // Every extension gets the same file type and content type, ".it" included.
        EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, extension, nullptr), StringData("modfile"));
        EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, extension, "Content Type"), StringData("audio/mod"));
        // The default value and "Content Type" are the two, so nothing else was written to the
        // extension's key.
        EXPECT_EQ(CountRegistryValues(HKEY_CLASSES_ROOT, extension), 2u);
    }
    const std::string mime = "MIME\\Database\\Content Type\\audio/mod";
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, mime, "Extension"), StringData(".mod"));
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, mime, "CLSID"),
              StringData("{22D6F312-B0F6-11D0-94AB-0080C74C7E95}"));
    EXPECT_EQ(CountRegistryValues(HKEY_CLASSES_ROOT, mime), 2u);
    // The path is written out here while CreatePlayerLists uses the constant. If the two differed,
    // the list would be created elsewhere and this value would not be found.
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE,
                                "Software\\Microsoft\\MediaPlayer\\Player\\Extensions\\MUIDescriptions",
                                "Tralmo"),
              StringData("Tracker module (mod)"));
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE,
                                "Software\\Microsoft\\MediaPlayer\\Player\\Extensions\\Types", "Tralmo"),
              StringData("*.it;*.xm;*.s3m;*.mod"));
}

// The byte patterns of each format's signature, as DirectShow reads them
// ("offset,length,mask,value", no mask: every bit counts); Wine's graph reads
// a subtype's patterns only while none is longer than the one before it.
TEST_F(Registration, WritesEachFormatsSignatureUnderItsOwnStreamSubtype)
{
    ASSERT_EQ(RunRegsvr32(false), 0u);

    const struct {
        const GUID* subtype;
        // Expected text of the value named "0". In "0,4,,494D504D" the four bytes 49 4D 50 4D are
        // looked for at offset 0; the longest one here has 34 hex digits for its 17 bytes.
        const char* firstPattern;
        // How many numbered values the subtype has, named "0" up to this count minus one.
        DWORD patterns;
    } formats[] = {
        {&MEDIASUBTYPE_ItModule, "0,4,,494D504D", 1},                            // "IMPM"
        {&MEDIASUBTYPE_XmModule, "0,17,,457874656E646564204D6F64756C653A20", 1}, // "Extended Module: "
        {&MEDIASUBTYPE_S3mModule, "44,4,,5343524D", 1},                          // "SCRM"
        {&MEDIASUBTYPE_ModModule, "1080,4,,4D2E4B2E", 59},                       // "M.K." and the others
    };
    for (const auto& format : formats) {
        const std::string key = StreamSubtypeKey(*format.subtype);
        SCOPED_TRACE(key);
        const auto sourceFilter = ReadRegistryValue(HKEY_CLASSES_ROOT, key, "Source Filter");
        EXPECT_EQ(sourceFilter, StringData(FilterClsidText()));
        EXPECT_EQ(sourceFilter.value_or(RegistryData()).bytes.size(), 39u);
        EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, key, "0"), StringData(format.firstPattern));
        // The one extra value is "Source Filter": 59 patterns give 60 values. With the loop below
        // finding every numbered one, no room is left for a stray value.
        EXPECT_EQ(CountRegistryValues(HKEY_CLASSES_ROOT, key), format.patterns + 1);
        for (DWORD i = 0; i < format.patterns; ++i) {
            const auto pattern = ReadRegistryValue(HKEY_CLASSES_ROOT, key, std::to_string(i).c_str());
            ASSERT_TRUE(pattern.has_value()) << i;
            // Holds every pattern to the length of the first, which is stricter than the order
            // Wine needs. For "1080,4,,4D2E4B2E" that is 16 characters and the terminator, 17
            // bytes.
            EXPECT_EQ(pattern->bytes.size(), std::strlen(format.firstPattern) + 1) << i;
        }
    }
}

TEST_F(Registration, LeavesAnotherProgramsFileTypeAndMimeEntryButClaimsTheExtension)
{
    WriteRegistryString(HKEY_CLASSES_ROOT, ".mod", nullptr, "OtherPlayer.Module");
    WriteRegistryString(HKEY_CLASSES_ROOT, ".mod", "Content Type", "audio/x-other");
    // Only "Extension" is set, without a "CLSID", so the later comparison also shows that
    // registration does not fill in what another program's entry lacks.
    WriteRegistryString(HKEY_CLASSES_ROOT, re::kMimeEntryKey, "Extension", ".other");
    WriteRegistryString(HKEY_CLASSES_ROOT, MediaTypeExtensionKey(".mod"), "Source Filter", kOtherFilterClsid);
    // Taken after the foreign values are written and before registering, so any difference later
    // comes from registration itself.
    const RegistrySnapshot fileTypeBefore = SnapshotRegistryTree(HKEY_CLASSES_ROOT, ".mod");
    const RegistrySnapshot mimeBefore = SnapshotRegistryTree(HKEY_CLASSES_ROOT, re::kMimeEntryKey);

    ASSERT_EQ(RunRegsvr32(false), 0u);

    EXPECT_EQ(SnapshotRegistryTree(HKEY_CLASSES_ROOT, ".mod"), fileTypeBefore);
    EXPECT_EQ(SnapshotRegistryTree(HKEY_CLASSES_ROOT, re::kMimeEntryKey), mimeBefore);
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, MediaTypeExtensionKey(".mod"), "Source Filter"),
              StringData(FilterClsidText()));
    // The extensions without a file type of their own still get ours.
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, ".xm", nullptr), StringData("modfile"));
}

TEST_F(Registration, CreatesNoMediaPlayerListThatIsMissing)
{
    // Must still succeed with exit code 0: missing player lists are skipped, not treated as an
    // error.
    ASSERT_EQ(RunRegsvr32(false), 0u);

    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, re::kPlayerDescriptionsKey));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, re::kPlayerTypesKey));
}

TEST_F(Registration, RegisteringTwiceLeavesWhatRegisteringOnceDoes)
{
    // Without the lists their values would not be written, and the two snapshots would compare
    // less.
    CreatePlayerLists();
    ASSERT_EQ(RunRegsvr32(false), 0u);
    const RegistrySnapshot once = SnapshotOfRegistration();
    ASSERT_EQ(RunRegsvr32(false), 0u);

    EXPECT_EQ(SnapshotOfRegistration(), once);
}

TEST_F(Registration, UnregisteringRemovesTheExtensionEntriesAndKeepsFileTypes)
{
    CreatePlayerLists();
    ASSERT_EQ(RunRegsvr32(false), 0u);

    ASSERT_EQ(RunRegsvr32(true), 0u);

    for (const char* extension : kModuleExtensions) {
        SCOPED_TRACE(extension);
        EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, MediaTypeExtensionKey(extension)));
        EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, PlayerExtensionKey(extension)));
        // The file type stays behind even though we wrote it, unlike the entries under the two
        // extension lists.
        EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, extension, nullptr), StringData("modfile"));
    }
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, re::kMimeEntryKey, "Extension"), StringData(".mod"));
    // The parent keys are shared, so only our subkeys below them may go. The same holds for the
    // player lists, which lose our value but remain.
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, re::kMediaTypeExtensionsKey));
    EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, re::kPlayerExtensionsKey));
    EXPECT_FALSE(ReadRegistryValue(HKEY_LOCAL_MACHINE, re::kPlayerDescriptionsKey, "Tralmo").has_value());
    EXPECT_FALSE(ReadRegistryValue(HKEY_LOCAL_MACHINE, re::kPlayerTypesKey, "Tralmo").has_value());
    EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, re::kPlayerTypesKey));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, ComClassKey()));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, FilterMapperInstanceKey()));
}

TEST_F(Registration, UnregisteringRemovesTheSubtypesAndLeavesTheSharedStreamKey)
{
    // A sibling of our subtypes under the same stream key. Unregistering that removed the whole
    // stream key would take this one along and fail the comparison.
    const std::string othersSubtype = std::string(kStreamMediaTypeKey) + "\\" + kOtherFilterClsid;
    WriteRegistryString(HKEY_CLASSES_ROOT, othersSubtype, "0", "0,4,,4F544852");
    WriteRegistryString(HKEY_CLASSES_ROOT, othersSubtype, "Source Filter", kOtherFilterClsid);
    const RegistrySnapshot othersBefore = SnapshotRegistryTree(HKEY_CLASSES_ROOT, othersSubtype);
    ASSERT_EQ(RunRegsvr32(false), 0u);

    ASSERT_EQ(RunRegsvr32(true), 0u);

    for (const GUID* subtype : kModuleStreamSubtypes) {
        EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, StreamSubtypeKey(*subtype)));
    }
    EXPECT_EQ(SnapshotRegistryTree(HKEY_CLASSES_ROOT, othersSubtype), othersBefore);
    // Belongs to none of our subtypes, so the test removes what it added itself.
    DeleteRegistryTree(HKEY_CLASSES_ROOT, othersSubtype);
}

TEST_F(Registration, UnregisteringRemovesAnExtensionEntryThatNamesAnotherFilter)
{
    ASSERT_EQ(RunRegsvr32(false), 0u);
    // Unregistering goes by the extension alone and does not look at which filter the entry names,
    // so this entry is removed although it no longer points to ours.
    WriteRegistryString(HKEY_CLASSES_ROOT, MediaTypeExtensionKey(".s3m"), "Source Filter", kOtherFilterClsid);

    ASSERT_EQ(RunRegsvr32(true), 0u);

    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, MediaTypeExtensionKey(".s3m")));
}

TEST_F(Registration, UnregisteringWithoutThePlayerExtensionsKeyFailsAndKeepsTheClass)
{
    CreatePlayerLists();
    ASSERT_EQ(RunRegsvr32(false), 0u);
    // Sets up the failure: unregistering needs this key and gives up when it is gone.
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, re::kPlayerExtensionsKey);

    // Wine's regsvr32 reports a failed DllUnregisterServer with exit code 5.
    EXPECT_EQ(RunRegsvr32(true), 5u);

    // The class, the mapper entry and the media type extensions come after the failing step, so
    // they are all still there.
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, ComClassKey()));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, FilterMapperInstanceKey()));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, MediaTypeExtensionKey(".it")));
    // The media player's values go first, before the step that fails.
    EXPECT_FALSE(ReadRegistryValue(HKEY_LOCAL_MACHINE, re::kPlayerDescriptionsKey, "Tralmo").has_value());
}

// Calls the DLL's entry point in this process to see the HRESULT itself, which regsvr32 turns into
// an exit code. It does not use the fixture, so it clears the registration by hand at both ends.
TEST(RegistrationCall, UnregisteringWithoutThePlayerExtensionsKeyReturnsEFail)
{
    ForgetTralmoRegistration();
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, re::kPlayerExtensionsKey);
    const HMODULE dll = LoadLibraryW(TralmoDllPath().c_str());
    ASSERT_NE(dll, nullptr);
    using EntryPoint = HRESULT(STDAPICALLTYPE*)();
    // The detour through void* keeps GCC from warning about a cast between unlike function types.
    const auto unregister =
        reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(dll, "DllUnregisterServer")));
    ASSERT_NE(unregister, nullptr);

    // Nothing is registered at this point, so the missing player key alone is enough for E_FAIL.
    EXPECT_EQ(unregister(), E_FAIL);

    // The function pointer must not be called after this.
    FreeLibrary(dll);
    ForgetTralmoRegistration();
}

} // namespace
