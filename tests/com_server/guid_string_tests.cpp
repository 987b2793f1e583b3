/*
 * Checks the wide and the narrow text form of a GUID against StringFromGUID2 and, for one GUID,
 * against a literal.
 */
#include "guid_string.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <uuids.h>

#include <string>

namespace {

// COM's own formatting is the reference: digit order, zero padding and case.
TEST(GuidString, MatchesComsRegistryForm)
{
    const GUID tralmoSourceFilter = {
        0x7a4e2b91, 0xc5d3, 0x4e8f, {0x9b, 0x16, 0x2d, 0x40, 0xf8, 0xa6, 0xc3, 0x57}};
    const GUID* const guids[] = {&tralmoSourceFilter, &CLSID_LegacyAmFilterCategory, &GUID_NULL,
                                 &MEDIATYPE_Audio};
    for (const GUID* guid : guids) {
        WCHAR expected[GuidStringCharacters + 1];
        // The return value counts the terminating null, hence the + 1; a buffer too small would
        // give 0.
        ASSERT_EQ(StringFromGUID2(*guid, expected, GuidStringCharacters + 1), int(GuidStringCharacters + 1));
        const std::string expectedNarrow(expected, expected + GuidStringCharacters); // all ASCII
        SCOPED_TRACE(expectedNarrow);

        EXPECT_EQ(std::wstring(FormatGuidWide(*guid).data()), std::wstring(expected));
        EXPECT_EQ(std::string(FormatGuid(*guid).data()), expectedNarrow);
    }
    // A fixed text, independent of COM's formatting, pins down braces, hyphens and upper case.
    EXPECT_STREQ(FormatGuid(tralmoSourceFilter).data(), "{7A4E2B91-C5D3-4E8F-9B16-2D40F8A6C357}");
}

} // namespace
