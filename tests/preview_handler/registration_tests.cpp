// regsvr32 on tralmo_preview.dll: the COM class with the preview host's
// AppID, the class in Explorer's list of preview handlers, and each
// extension's preview handler entry; unregistration takes away exactly what
// it wrote and puts back another program's handler it replaced, in this
// program's registry view.
#include "guid_string.h"
#include "module_extensions.h"
#include "preview_handler_clsid.h"
#include "preview_handler_entries.h"
#include "preview_host.h"
#include "registry_probe.h"
#include "tralmo_registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace entries = preview_handler_entries;

// {33333333-4444-5555-6666-777777777777}: another program's preview handler.
const char kOtherHandlerClsid[] = "{33333333-4444-5555-6666-777777777777}";

// The text is copied into the returned string before the temporary from FormatGuid goes, so the
// pointer from data() does not outlive it.
std::string OurClsid()
{
    return FormatGuid(CLSID_ModulePreviewHandler).data();
}

std::string ShellExKey(const char* extension)
{
    return std::string(extension) + "\\" + entries::kPreviewHandlerShellExKey;
}

// Flattens the watched keys into one map whose names start with the root and path, so that two
// states of the registry can be compared with a single ==.
RegistrySnapshot SnapshotOfWatchedKeys()
{
    struct WatchedKey {
        HKEY root;
        std::string path;
    };
    std::vector<WatchedKey> keys = {
        {HKEY_CLASSES_ROOT, "CLSID\\" + OurClsid()},
        {HKEY_LOCAL_MACHINE, entries::kPreviewHandlersKey},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane"},
    };
    for (const char* extension : kModuleExtensions) {
        // Watches the whole ShellEx key and not just the handler's entry below it, so an empty
        // ShellEx left behind by unregistration counts as a difference.
        keys.push_back({HKEY_CLASSES_ROOT, std::string(extension) + "\\ShellEx"});
    }
    RegistrySnapshot whole;
    for (const WatchedKey& key : keys) {
        const std::string prefix = (key.root == HKEY_CLASSES_ROOT ? "HKCR\\" : "HKLM\\") + key.path;
        // An entry for the key itself: without it, a key that exists but holds nothing would look
        // the same as one that is absent.
        if (RegistryKeyExists(key.root, key.path)) {
            whole[prefix + "\\"] = RegistryData();
        }
        for (const auto& [name, data] : SnapshotRegistryTree(key.root, key.path)) {
            whole[prefix + name] = data;
        }
    }
    return whole;
}

// Brings the registry to a state without this handler, whatever an earlier run left, and takes any
// handler a test planted under the extensions with it.
void ForgetPreviewRegistration()
{
    DeleteRegistryTree(HKEY_CLASSES_ROOT, "CLSID\\" + OurClsid());
    for (const char* extension : kModuleExtensions) {
        DeleteRegistryTree(HKEY_CLASSES_ROOT, ShellExKey(extension));
    }
    // The list is shared with other preview handlers, so only the value named by our class goes
    // and the key stays.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, entries::kPreviewHandlersKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, OurClsid().c_str());
        RegCloseKey(key);
    }
    // The record goes as well, or the next registration would start with what an earlier one had
    // noted.
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, entries::kRegistrationRecordKey);
}

// Gives regsvr32's exit code, 0 for success; true unregisters and false registers.
DWORD RegisterPreviewHandler(bool unregister)
{
    return RunRegsvr32On(PreviewDllPath(), unregister);
}

// Cleans up on both sides of each test: before it, because an aborted run may have left entries,
// and after it, so that other tests find none.
class PreviewRegistration : public ::testing::Test {
protected:
    void SetUp() override { ForgetPreviewRegistration(); }
    void TearDown() override { ForgetPreviewRegistration(); }
};

TEST_F(PreviewRegistration, WritesTheClassTheListAndEachExtensionAndUnregisteringLeavesNothing)
{
    // Taken after SetUp's cleaning, so equality at the end means that registering and
    // unregistering cancel out exactly.
    const RegistrySnapshot before = SnapshotOfWatchedKeys();
    ASSERT_EQ(RegisterPreviewHandler(false), 0u);

    const std::string classKey = "CLSID\\" + OurClsid();
    // The suite's prefixes run each architecture natively: the native host's AppID.
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, classKey, entries::kAppIdValue),
              StringData(entries::kNativePreviewHostAppId));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, classKey + "\\InprocServer32"));
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, entries::kPreviewHandlersKey, OurClsid().c_str()),
              StringData(entries::kHandlerName));
    for (const char* extension : kModuleExtensions) {
        // A null value name reads the key's default value, which is where the handler's class is
        // kept.
        EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, ShellExKey(extension), nullptr), StringData(OurClsid()))
            << extension;
    }

    ASSERT_EQ(RegisterPreviewHandler(true), 0u);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, classKey));
    EXPECT_EQ(SnapshotOfWatchedKeys(), before);
}

TEST_F(PreviewRegistration, PutsBackAnotherProgramsHandlerAndLeavesOneChangedSince)
{
    // Planted before the snapshot, so the comparison after unregistration demands that this
    // handler is back in place.
    WriteRegistryString(HKEY_CLASSES_ROOT, ShellExKey(".it"), nullptr, kOtherHandlerClsid);
    const RegistrySnapshot before = SnapshotOfWatchedKeys();

    // Twice: a second registration must not take our own class for the one replaced.
    ASSERT_EQ(RegisterPreviewHandler(false), 0u);
    ASSERT_EQ(RegisterPreviewHandler(false), 0u);
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, ShellExKey(".it"), nullptr), StringData(OurClsid()));
    ASSERT_EQ(RegisterPreviewHandler(true), 0u);
    EXPECT_EQ(SnapshotOfWatchedKeys(), before);

    ASSERT_EQ(RegisterPreviewHandler(false), 0u);
    // Another program takes .xm over after our registration. Unregistration must see that the
    // entry no longer holds our class and leave it, while .it, which still does, gets its former
    // handler back.
    WriteRegistryString(HKEY_CLASSES_ROOT, ShellExKey(".xm"), nullptr, kOtherHandlerClsid);
    ASSERT_EQ(RegisterPreviewHandler(true), 0u);
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, ShellExKey(".xm"), nullptr), StringData(kOtherHandlerClsid));
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, ShellExKey(".it"), nullptr), StringData(kOtherHandlerClsid));
    // The record has served its purpose once everything is put back, so it must not remain even
    // when an entry was left as found.
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, entries::kRegistrationRecordKey));
}

} // namespace
