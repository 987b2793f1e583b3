// regsvr32 on tralmo_mf.dll: the COM class and our value under each handler
// key; unregistration takes exactly those away, beside another handler's
// value under the same key.
#include "mf_test_support.h"
#include "registry_probe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// {22222222-3333-4444-5555-666666666666}: another program's handler.
const char kOtherHandlerClsid[] = "{22222222-3333-4444-5555-666666666666}";

// What registration must write, spelt out here rather than taken from the
// identifiers it is built from, so that a misspelt name fails.
const char kClassKey[] = "CLSID\\{3E9C51D4-8A27-4B6F-A1D0-5C72E94B0F18}";
// A handler key can hold several handlers because each value is named by a CLSID. This name must
// match the braces part of kClassKey, or the value would point at a class that is not registered.
const char kOurValueName[] = "{3E9C51D4-8A27-4B6F-A1D0-5C72E94B0F18}";
const char kDescription[] = "Tralmo Module Byte Stream Handler";
// Four file extensions and five MIME types, nine keys in all. The tests walk this list, so a key
// added to registration but not here goes unchecked.
const char* const kHandlerKeys[] = {
    "SOFTWARE\\Microsoft\\Windows Media Foundation\\ByteStreamHandlers\\.it",
    "SOFTWARE\\Microsoft\\Windows Media Foundation\\ByteStreamHandlers\\.xm",
    "SOFTWARE\\Microsoft\\Windows Media Foundation\\ByteStreamHandlers\\.s3m",
    "SOFTWARE\\Microsoft\\Windows Media Foundation\\ByteStreamHandlers\\.mod",
    "SOFTWARE\\Microsoft\\Windows Media Foundation\\ByteStreamHandlers\\audio/mod",
    "SOFTWARE\\Microsoft\\Windows Media Foundation\\ByteStreamHandlers\\audio/x-it",
    "SOFTWARE\\Microsoft\\Windows Media Foundation\\ByteStreamHandlers\\audio/x-xm",
    "SOFTWARE\\Microsoft\\Windows Media Foundation\\ByteStreamHandlers\\audio/x-s3m",
    "SOFTWARE\\Microsoft\\Windows Media Foundation\\ByteStreamHandlers\\audio/x-mod",
};
const char kItHandlerKey[] = "SOFTWARE\\Microsoft\\Windows Media Foundation\\ByteStreamHandlers\\.it";

// Registration is machine-wide state, so it is cleared on both sides of a test: before, because
// the value counts start from empty keys, and after, so that nothing stays registered.
class HandlerRegistration : public ::testing::Test {
protected:
    void SetUp() override { ForgetMediaFoundationRegistration(); }
    void TearDown() override { ForgetMediaFoundationRegistration(); }
};

TEST_F(HandlerRegistration, WritesTheClassAndOneValuePerHandlerKey)
{
    // The argument picks the direction: false registers, true unregisters. 0 is success.
    ASSERT_EQ(RegisterMediaFoundationServer(false), 0u);

    EXPECT_EQ(
        ReadRegistryValue(HKEY_CLASSES_ROOT, std::string(kClassKey) + "\\InprocServer32", "ThreadingModel"),
        StringData("Both"));
    for (const char* key : kHandlerKeys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, key, kOurValueName), StringData(kDescription));
        // The count catches a stray second value that reading ours by name would miss.
        EXPECT_EQ(CountRegistryValues(HKEY_LOCAL_MACHINE, key), 1u);
    }

    ASSERT_EQ(RegisterMediaFoundationServer(true), 0u);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, kClassKey));
    for (const char* key : kHandlerKeys) {
        // With our value gone the key is empty, and it must be removed too, not left behind.
        EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, key)) << key;
    }
}

TEST_F(HandlerRegistration, LeavesAnotherHandlerOfTheSameExtension)
{
    // Written before registration, so that registering meets a key that already exists and has to
    // add to it: two values afterwards.
    WriteRegistryString(HKEY_LOCAL_MACHINE, kItHandlerKey, kOtherHandlerClsid, "Other handler");
    ASSERT_EQ(RegisterMediaFoundationServer(false), 0u);
    EXPECT_EQ(CountRegistryValues(HKEY_LOCAL_MACHINE, kItHandlerKey), 2u);

    ASSERT_EQ(RegisterMediaFoundationServer(true), 0u);
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, kItHandlerKey, kOtherHandlerClsid),
              StringData("Other handler"));
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, kItHandlerKey, kOurValueName), std::nullopt);
    // One value left shows that the key outlives unregistration while another handler uses it.
    EXPECT_EQ(CountRegistryValues(HKEY_LOCAL_MACHINE, kItHandlerKey), 1u);
}

TEST_F(HandlerRegistration, UnregisteringWhatIsNotThereSucceeds)
{
    // SetUp has just cleared the registration, so this unregisters from nothing and must still
    // report 0.
    EXPECT_EQ(RegisterMediaFoundationServer(true), 0u);
}

} // namespace
