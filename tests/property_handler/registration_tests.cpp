// regsvr32 on tralmo_props.dll: the COM class, the property handler of each
// extension, the perceived type, the media player's library kind and the
// shell's property lists; unregistration takes away exactly what it wrote,
// puts back another program's handler it replaced and leaves every entry
// that is not ours, in this program's registry view. In a 64-bit prefix the
// 32-bit view is not touched by the 64-bit DLL.
#include "guid_string.h"
#include "property_handler_clsid.h"
#include "property_handler_dll.h"
#include "property_handler_entries.h"
#include "registry_probe.h"
#include "tralmo_registration.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

namespace entries = property_handler_entries;

// What registration must write, spelt out here rather than taken from the
// identifiers it is built from, so that a misspelt name fails.
const char kPropertyHandlersKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PropertySystem\\PropertyHandlers";
const char kPerceivedTypeValue[] = "PerceivedType";
// Values here are named by the extension without its dot, which is why callers pass `extension +
// 1`.
const char kPlayerLibraryExtensionsKey[] = "SOFTWARE\\Microsoft\\MediaPlayer\\MLS\\Extensions";
const char kFileType[] = "modfile";
// Each name keeps its dot, because the class keys and handler keys are named with it. Where the
// dot is unwanted, `extension + 1` steps over it, so ".it" becomes "it".
const char* const kExtensions[] = {".it", ".xm", ".s3m", ".mod"};
// One string value under the file type's key. The data is compared as a whole, so the order of the
// properties and the semicolons between them matter as well.
struct ExpectedList {
    const char* value;
    const char* properties;
};
const ExpectedList kExpectedLists[] = {
    {"FullDetails", "prop:System.PropGroup.Description;System.Title;System.Comment;System.PropGroup.Media;"
                    "System.Media.Duration;System.PropGroup.FileSystem;System.ItemNameDisplay;"
                    "System.ItemTypeText;System.ItemFolderPathDisplay;System.Size;System.DateCreated;"
                    "System.DateModified"},
    {"PreviewDetails",
     "prop:System.Title;System.Media.Duration;System.Comment;System.Size;System.DateModified"},
    {"InfoTip", "prop:System.ItemTypeText;System.Title;System.Media.Duration;System.Size"},
};

// {22222222-3333-4444-5555-666666666666}: another program's property handler.
const char kOtherHandlerClsid[] = "{22222222-3333-4444-5555-666666666666}";

std::string OurClsid()
{
    return FormatGuid(CLSID_ModulePropertyHandler).data();
}

// The class id is the key's unnamed value, so callers pass nullptr as the value name together with
// this path.
std::string HandlerKey(const char* extension)
{
    return std::string(kPropertyHandlersKey) + "\\" + extension;
}

struct WatchedKey {
    HKEY root;
    std::string path;
};

// The extension keys are watched whole, not just the one value registration writes there, so that
// a change to somebody else's value beside ours shows in a comparison too.
std::vector<WatchedKey> WatchedKeys()
{
    std::vector<WatchedKey> keys = {
        {HKEY_CLASSES_ROOT, "CLSID\\" + OurClsid()},
        {HKEY_CLASSES_ROOT, kFileType},
        {HKEY_LOCAL_MACHINE, kPlayerLibraryExtensionsKey},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane"},
    };
    for (const char* extension : kExtensions) {
        keys.push_back({HKEY_LOCAL_MACHINE, HandlerKey(extension)});
        keys.push_back({HKEY_CLASSES_ROOT, extension});
    }
    return keys;
}

// Every key registration may touch, its values and whether it is there.
RegistrySnapshot SnapshotOfWatchedKeys()
{
    RegistrySnapshot whole;
    for (const WatchedKey& key : WatchedKeys()) {
        const std::string prefix = (key.root == HKEY_CLASSES_ROOT ? "HKCR\\" : "HKLM\\") + key.path;
        // A key without values would otherwise leave no trace in the map. This entry, such as
        // "HKCR\.s3m\" with empty data, makes an empty key that was created or taken away show up
        // as a difference.
        if (RegistryKeyExists(key.root, key.path)) {
            whole[prefix + "\\"] = RegistryData();
        }
        // The root's name in the prefix keeps entries of the two roots apart in the one map.
        for (const auto& [name, data] : SnapshotRegistryTree(key.root, key.path)) {
            whole[prefix + name] = data;
        }
    }
    return whole;
}

// Opens the key and does not create it, so cleaning up cannot leave a new empty key behind. A key
// or value that is not there is no error.
void DeleteValue(HKEY root, const std::string& path, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, name);
        RegCloseKey(key);
    }
}

// Everything of ours, and what tests put beside it, from earlier runs.
void ForgetPropertyHandlerRegistration()
{
    // Keys that stand for our registration alone go as whole trees. The extension keys and the
    // media player's key are shared with other programs, so only single values are removed from
    // them.
    DeleteRegistryTree(HKEY_CLASSES_ROOT, "CLSID\\" + OurClsid());
    for (const char* extension : kExtensions) {
        DeleteRegistryTree(HKEY_LOCAL_MACHINE, HandlerKey(extension));
        DeleteValue(HKEY_CLASSES_ROOT, extension, kPerceivedTypeValue);
        DeleteValue(HKEY_LOCAL_MACHINE, kPlayerLibraryExtensionsKey, extension + 1);
    }
    DeleteRegistryTree(HKEY_CLASSES_ROOT, kFileType);
    // The record goes together with the entries, so that a run broken off between registering and
    // unregistering does not hand it on to the next test.
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, entries::kRegistrationRecordKey);
}

// Gives regsvr32's exit code, which is 0 on success. The tests judge the effect by the registry
// alone.
DWORD RegisterPropertyHandler(bool unregister)
{
    return RunRegsvr32On(PropertyHandlerDllPath(), unregister);
}

// Cleans on both sides of a test: before it for what a broken run left, after it for what the test
// wrote. GoogleTest calls TearDown even when an ASSERT ended the test body early.
class PropertyHandlerRegistration : public ::testing::Test {
protected:
    void SetUp() override { ForgetPropertyHandlerRegistration(); }
    void TearDown() override { ForgetPropertyHandlerRegistration(); }
};

TEST_F(PropertyHandlerRegistration, WritesEveryEntryAndUnregisteringLeavesTheRegistryAsItWas)
{
    // SetUp has already removed our entries, so this is the state without a registration.
    const RegistrySnapshot before = SnapshotOfWatchedKeys();
    ASSERT_EQ(RegisterPropertyHandler(false), 0u);

    const std::string classKey = "CLSID\\" + OurClsid();
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, classKey + "\\InprocServer32", "ThreadingModel"),
              StringData("Both"));
    for (const char* extension : kExtensions) {
        SCOPED_TRACE(extension);
        // A null name reads the key's unnamed value.
        EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, HandlerKey(extension), nullptr),
                  StringData(OurClsid()));
        EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, extension, kPerceivedTypeValue), StringData("audio"));
        EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, kPlayerLibraryExtensionsKey, extension + 1),
                  StringData("audio"));
    }
    for (const ExpectedList& list : kExpectedLists) {
        EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, kFileType, list.value), StringData(list.properties))
            << list.value;
    }

    ASSERT_EQ(RegisterPropertyHandler(true), 0u);
    // Comparing whole maps catches both kinds of mistake: an entry left behind and an entry
    // removed that was there before.
    EXPECT_EQ(SnapshotOfWatchedKeys(), before);
}

// Two rules meet here. A handler already there is replaced while we are registered and put back
// afterwards; a perceived type, library kind or property list already there is not replaced at
// all.
TEST_F(PropertyHandlerRegistration, PutsBackTheHandlerItReplacedAndLeavesWhatIsNotOurs)
{
    WriteRegistryString(HKEY_LOCAL_MACHINE, HandlerKey(".it"), nullptr, kOtherHandlerClsid);
    WriteRegistryString(HKEY_CLASSES_ROOT, ".xm", kPerceivedTypeValue, "video");
    WriteRegistryString(HKEY_LOCAL_MACHINE, kPlayerLibraryExtensionsKey, "mod", "other");
    WriteRegistryString(HKEY_CLASSES_ROOT, kFileType, "InfoTip", "prop:System.Size");
    // A key of someone else's, empty: registration writes into it but must not take it away.
    DeleteRegistryTree(HKEY_CLASSES_ROOT, ".s3m");
    // With no values in the key, only the snapshot's entry for the key itself can show its loss.
    CreateRegistryKey(HKEY_CLASSES_ROOT, ".s3m");
    // Taken after the foreign entries are written, so the last comparison demands each of them
    // back.
    const RegistrySnapshot before = SnapshotOfWatchedKeys();

    // Twice: a second registration must not take our own class for the one replaced.
    ASSERT_EQ(RegisterPropertyHandler(false), 0u);
    ASSERT_EQ(RegisterPropertyHandler(false), 0u);
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, HandlerKey(".it"), nullptr), StringData(OurClsid()));
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, ".xm", kPerceivedTypeValue), StringData("video"));
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, kPlayerLibraryExtensionsKey, "mod"), StringData("other"));
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, kFileType, "InfoTip"), StringData("prop:System.Size"));

    ASSERT_EQ(RegisterPropertyHandler(true), 0u);
    // This is also where a mistake in the second registration would show: had it remembered our
    // own class as the one replaced, .it would now hold our class id and not the other program's.
    EXPECT_EQ(SnapshotOfWatchedKeys(), before);
}

// Unregistering must look at what an entry holds now, not only at what was written: data that has
// changed belongs to whoever changed it.
TEST_F(PropertyHandlerRegistration, AnEntryChangedSinceRegistrationStaysWithItsNewOwner)
{
    ASSERT_EQ(RegisterPropertyHandler(false), 0u);
    WriteRegistryString(HKEY_LOCAL_MACHINE, HandlerKey(".s3m"), nullptr, kOtherHandlerClsid);
    WriteRegistryString(HKEY_CLASSES_ROOT, ".mod", kPerceivedTypeValue, "video");

    ASSERT_EQ(RegisterPropertyHandler(true), 0u);
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, HandlerKey(".s3m"), nullptr),
              StringData(kOtherHandlerClsid));
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, ".mod", kPerceivedTypeValue), StringData("video"));
    // An extension nobody touched loses its handler key, which shows that the changed entries did
    // not stop the rest of the work.
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, HandlerKey(".it")));
    // The record must go even though two of the entries were left in place.
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, entries::kRegistrationRecordKey));
}

// Nothing was registered, so there is no record to work from. The call must still succeed and must
// not create any of the watched keys on its way.
TEST_F(PropertyHandlerRegistration, UnregisteringWhatIsNotThereSucceeds)
{
    const RegistrySnapshot before = SnapshotOfWatchedKeys();
    EXPECT_EQ(RegisterPropertyHandler(true), 0u);
    EXPECT_EQ(SnapshotOfWatchedKeys(), before);
}

#ifdef _WIN64
// The 32-bit view's handler of another program, as a 32-bit installer would
// have written it.
TEST_F(PropertyHandlerRegistration, TheOtherViewKeepsItsOwnHandler)
{
    // The registry functions are called directly because the key has to be made in the 32-bit
    // view. Without KEY_WOW64_32KEY a 64-bit process would get the 64-bit one.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, HandlerKey(".it").c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ value counts its terminating null, and sizeof of the array does so: 38
    // characters and the null make 39 bytes.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kOtherHandlerClsid),
                   sizeof(kOtherHandlerClsid));
    RegCloseKey(key);

    ASSERT_EQ(RegisterPropertyHandler(false), 0u);
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, HandlerKey(".it"), nullptr, KEY_WOW64_64KEY),
              StringData(OurClsid()));
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, HandlerKey(".it"), nullptr, KEY_WOW64_32KEY),
              StringData(kOtherHandlerClsid));
    ASSERT_EQ(RegisterPropertyHandler(true), 0u);
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, HandlerKey(".it"), nullptr, KEY_WOW64_32KEY),
              StringData(kOtherHandlerClsid));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, HandlerKey(".it"), KEY_WOW64_64KEY));

    // The fixture's cleanup names no view, so this key is removed here by hand.
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, HandlerKey(".it").c_str(), KEY_WOW64_32KEY, 0);
}
#endif

} // namespace
