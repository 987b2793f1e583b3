// regsvr32 on tralmo_mf.dll: the COM class and our value under each handler
// key; unregistration takes exactly those away, beside another handler's
// value under the same key.
#include "byte_stream_handler_entries.h"
#include "mf_test_support.h"
#include "module_extensions.h"
#include "registry_entries.h"
#include "registry_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// {22222222-3333-4444-5555-666666666666}: another program's handler.
const char kOtherHandlerClsid[] = "{22222222-3333-4444-5555-666666666666}";

std::vector<std::string> HandlerKeyNames()
{
    std::vector<std::string> names(std::begin(kModuleExtensions), std::end(kModuleExtensions));
    names.push_back(registry_entries::kContentType);
    names.insert(names.end(), std::begin(kByteStreamHandlerMimeTypes), std::end(kByteStreamHandlerMimeTypes));
    return names;
}

class HandlerRegistration : public ::testing::Test {
protected:
    void SetUp() override { ForgetMediaFoundationRegistration(); }
    void TearDown() override { ForgetMediaFoundationRegistration(); }
};

TEST_F(HandlerRegistration, WritesTheClassAndOneValuePerHandlerKey)
{
    ASSERT_EQ(RegisterMediaFoundationServer(false), 0u);

    const std::string classKey = "CLSID\\" + HandlerClsidText();
    EXPECT_EQ(ReadRegistryValue(HKEY_CLASSES_ROOT, classKey + "\\InprocServer32", "ThreadingModel"),
              StringData("Both"));
    for (const std::string& name : HandlerKeyNames()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(
            ReadRegistryValue(HKEY_LOCAL_MACHINE, HandlerKeyPath(name.c_str()), HandlerClsidText().c_str()),
            StringData(kByteStreamHandlerDescription));
        EXPECT_EQ(CountRegistryValues(HKEY_LOCAL_MACHINE, HandlerKeyPath(name.c_str())), 1u);
    }

    ASSERT_EQ(RegisterMediaFoundationServer(true), 0u);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, classKey));
    for (const std::string& name : HandlerKeyNames()) {
        EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, HandlerKeyPath(name.c_str()))) << name;
    }
}

TEST_F(HandlerRegistration, LeavesAnotherHandlerOfTheSameExtension)
{
    WriteRegistryString(HKEY_LOCAL_MACHINE, HandlerKeyPath(".it"), kOtherHandlerClsid, "Other handler");
    ASSERT_EQ(RegisterMediaFoundationServer(false), 0u);
    EXPECT_EQ(CountRegistryValues(HKEY_LOCAL_MACHINE, HandlerKeyPath(".it")), 2u);

    ASSERT_EQ(RegisterMediaFoundationServer(true), 0u);
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, HandlerKeyPath(".it"), kOtherHandlerClsid),
              StringData("Other handler"));
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, HandlerKeyPath(".it"), HandlerClsidText().c_str()),
              std::nullopt);
    EXPECT_EQ(CountRegistryValues(HKEY_LOCAL_MACHINE, HandlerKeyPath(".it")), 1u);
}

TEST_F(HandlerRegistration, UnregisteringWhatIsNotThereSucceeds)
{
    EXPECT_EQ(RegisterMediaFoundationServer(true), 0u);
}

} // namespace
