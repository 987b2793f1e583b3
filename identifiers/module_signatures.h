// The signatures by which DUMB's loaders know a module file, whatever its
// name: one definition for DirectShow's lookup by content (the byte patterns
// tralmo.dll registers) and for the player's word on a file that looks like a
// module. A 15-sample ProTracker-style module has none.
#pragma once

#include <cstring>

namespace module_signatures {

// At the start of the file.
constexpr char kIt[] = "IMPM";
constexpr char kXm[] = "Extended Module: ";
// After the 28-byte title and 16 bytes more.
constexpr unsigned long kS3mOffsetBytes = 44;
constexpr char kS3m[] = "SCRM";
// After the title and the 31 sample headers, 4 bytes.
constexpr unsigned long kModTagOffsetBytes = 1080;
constexpr unsigned long kModTagBytes = 4;

// Calls `visit` with each tag (zero-terminated) by which DUMB reads a
// ProTracker-style module of 31 samples: M.K., M!K!, M&K!, N.T., FLT4, FLT8,
// CD81, OCTA, OKTA, 16CN, 32CN, "10CH" to "39CH", "1CHN" to "9CHN" and "TDZ1"
// to "TDZ9", in this order, while `visit` returns true. False when a visit
// returned false.
template <class Visit> bool ForEachModTag(Visit visit)
{
    for (const char* tag :
         {"M.K.", "M!K!", "M&K!", "N.T.", "FLT4", "FLT8", "CD81", "OCTA", "OKTA", "16CN", "32CN"}) {
        if (!visit(tag)) {
            return false;
        }
    }
    for (char tens = '1'; tens <= '3'; ++tens) {
        for (char ones = '0'; ones <= '9'; ++ones) {
            const char channels[] = {tens, ones, 'C', 'H', '\0'};
            if (!visit(channels)) {
                return false;
            }
        }
    }
    for (char digit = '1'; digit <= '9'; ++digit) {
        const char channels[] = {digit, 'C', 'H', 'N', '\0'};
        if (!visit(channels)) {
            return false;
        }
    }
    for (char digit = '1'; digit <= '9'; ++digit) {
        const char tdz[] = {'T', 'D', 'Z', digit, '\0'};
        if (!visit(tdz)) {
            return false;
        }
    }
    return true;
}

// Whether the 4 bytes at `tag` are one of ForEachModTag's.
inline bool IsModTag(const char* tag)
{
    return !ForEachModTag([tag](const char* known) { return std::memcmp(known, tag, kModTagBytes) != 0; });
}

} // namespace module_signatures
