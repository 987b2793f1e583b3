// A module's title as our own components show it. Module formats store the
// title in a fixed-size field that trackers pad with blanks, which DUMB hands
// on; a title of blanks alone is none. The filter's IAMMediaContent keeps
// DUMB's text as it is.
#pragma once

#include <string>

inline std::wstring ShownTitle(std::wstring title)
{
    const std::wstring::size_type last = title.find_last_not_of(L" \t");
    title.erase(last == std::wstring::npos ? 0 : last + 1);
    return title;
}
