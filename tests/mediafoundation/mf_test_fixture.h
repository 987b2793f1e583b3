// The fixture of the Media Foundation tests: tralmo_mf.dll registered for the
// whole program, the settings key set aside for each test, Media Foundation
// started and a folder for the modules a test writes.
#pragma once

#include "mf_test_support.h"
#include "module_writer.h"
#include "settings_key.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

class MediaFoundationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ForgetMediaFoundationRegistration();
        ASSERT_EQ(RegisterMediaFoundationServer(false), 0u);
    }
    static void TearDownTestSuite() { ForgetMediaFoundationRegistration(); }

    void SetUp() override { ASSERT_EQ(mediaFoundation_.Result(), S_OK); }

    // A source writes its settings back when its last reference goes, which
    // may be on a work queue's thread just after the test let go of it: that
    // is waited for, with every other object of the DLL, before the settings
    // key is put back.
    ~MediaFoundationTest() override { EXPECT_TRUE(EverythingReleased()); }

    std::string Write(const module_writer::ModuleDescription& description, const std::string& name)
    {
        return module_writer::WriteModuleFile(description, folder_.Path(),
                                              name + module_writer::ExtensionOf(description.format));
    }

    SettingsKeySandbox settings_;
    fixtures::TempFolder folder_;
    MediaFoundationStarted mediaFoundation_;
};
