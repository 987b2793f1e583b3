/*
 * Turns a GUID into fixed-size narrow or wide text through one shared template, with no
 * allocation, so both public functions can be noexcept.
 */
#include "guid_string.h"

namespace {

template <typename Character, std::size_t Count> void Format(REFGUID guid, std::array<Character, Count>& text)
{
    static_assert(Count == GuidStringCharacters + 1, "room for the GUID and its terminator");
    static const char digits[] = "0123456789ABCDEF";
    std::size_t next = 0;
    auto put = [&](char character) { text[next++] = static_cast<Character>(character); };
    auto putHex = [&](unsigned long value, int digitCount) {
        // Highest digit first, leading zeros kept: 0x4E8 with a digitCount of 4 shifts by 12, 8, 4
        // and 0 and gives 04E8.
        for (int shiftBits = (digitCount - 1) * 4; shiftBits >= 0; shiftBits -= 4) {
            put(digits[(value >> shiftBits) & 0xF]);
        }
    };

    put('{');
    putHex(guid.Data1, 8);
    put('-');
    putHex(guid.Data2, 4);
    put('-');
    putHex(guid.Data3, 4);
    put('-');
    putHex(guid.Data4[0], 2);
    putHex(guid.Data4[1], 2);
    put('-');
    // The first two bytes of Data4 stand before the last dash, these six after it.
    for (int index = 2; index < 8; ++index) {
        putHex(guid.Data4[index], 2);
    }
    put('}');
    put('\0');
}

} // namespace

GuidString FormatGuid(REFGUID guid) noexcept
{
    GuidString text{};
    Format(guid, text);
    return text;
}

GuidWideString FormatGuidWide(REFGUID guid) noexcept
{
    GuidWideString text{};
    Format(guid, text);
    return text;
}
