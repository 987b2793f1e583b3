/*
 * Checks that DUMB's quick IT loader returns null for a file that does not exist.
 */
#include <gtest/gtest.h>

extern "C" {
#include <dumb.h>
}

TEST(DumbLibrary, RejectsMissingFile)
{
    dumb_register_stdfiles();
    EXPECT_EQ(dumb_load_it_quick("no-such-file.it"), nullptr);
    dumb_exit();
}
