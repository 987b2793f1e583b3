/*
 * Turns times, result codes, PCM formats and song messages into the text the player shows. The
 * functions share no state: each builds its string from its arguments alone. Every time goes
 * through TimeText, so position, duration and elapsed time round alike. Both progress lines offer
 * wordings from fullest to shortest and let Fitted pick one by width, but ProgressLine first sizes
 * a bar from the columns its text leaves over.
 */
#include "player_text.h"

#include "time_base.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

using time_base::kReferencePerSecond;

} // namespace

std::wstring TimeText(REFERENCE_TIME timeReference)
{
    if (timeReference < 0) {
        return L"?:??";
    }
    // Rounding comes before the split into units, so a carry reaches the minutes and hours: 59.5
    // seconds becomes 60 and shows as "1:00", and 3599.5 seconds shows as "1:00:00".
    const long long seconds = (timeReference + kReferencePerSecond / 2) / kReferencePerSecond;
    wchar_t text[32];
    if (seconds >= 3600) {
        std::swprintf(text, 32, L"%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    } else {
        std::swprintf(text, 32, L"%lld:%02lld", seconds / 60, seconds % 60);
    }
    return text;
}

std::wstring DurationText(REFERENCE_TIME durationReference)
{
    return durationReference <= 0 ? std::wstring(L"unknown") : TimeText(durationReference);
}

namespace {

// The longest bar a progress line draws.
constexpr std::size_t kLongestBarCharacters = 30;
// The least a bar is worth drawing with.
constexpr std::size_t kShortestBarCharacters = 10;

// The first of `forms` (fullest first) that leaves the terminal's last
// column free, since a line that fills it wraps in some terminals; the last
// form when none does.
std::wstring Fitted(std::initializer_list<std::wstring> forms, int columns)
{
    for (const std::wstring& form : forms) {
        if (columns <= 0 || form.size() < static_cast<std::size_t>(columns)) {
            return form;
        }
    }
    // Reads the last entry unconditionally, so `forms` must not be empty; the result may still be
    // wider than `columns`.
    return *(forms.end() - 1);
}

} // namespace

std::wstring ProgressLine(REFERENCE_TIME positionReference, REFERENCE_TIME durationReference,
                          REFERENCE_TIME elapsedReference, int columns)
{
    const std::wstring position = TimeText(positionReference);
    const std::wstring elapsed = L"  elapsed " + TimeText(elapsedReference);
    if (durationReference <= 0) {
        // No length to fill a bar towards.
        return Fitted({position + L" played" + elapsed, position + L" played", position}, columns);
    }
    const std::wstring times = position + L" / " + TimeText(durationReference);
    const std::wstring text = L"]  " + times + elapsed;
    std::size_t barCharacters = kLongestBarCharacters;
    if (columns > 0) {
        const std::size_t room = static_cast<std::size_t>(columns) - 1;
        // The sizes are unsigned, so the comparison must come before the subtraction, which would
        // otherwise wrap to a huge bar. The extra 1 is the opening bracket. With 28 characters of
        // text, 50 columns give 49 - 28 - 1 = 20 bar characters, and 39 columns give 9, too few
        // for a bar.
        barCharacters = room > text.size() + 1 ? std::min(barCharacters, room - text.size() - 1) : 0;
    }
    if (barCharacters < kShortestBarCharacters) {
        return Fitted({times + elapsed, times, position}, columns);
    }
    std::size_t filled = 0;
    if (positionReference > 0) {
        // Rounds down, so the bar is full only once the duration is reached: 21 of 42 seconds
        // fills 15 of 30. Capping at `barCharacters` also keeps the subtraction below from
        // wrapping.
        filled =
            positionReference >= durationReference
                ? barCharacters
                : static_cast<std::size_t>(positionReference * static_cast<REFERENCE_TIME>(barCharacters) /
                                           durationReference);
    }
    return L"[" + std::wstring(filled, L'#') + std::wstring(barCharacters - filled, L'-') + text;
}

std::wstring LoopedProgressLine(REFERENCE_TIME positionReference, REFERENCE_TIME elapsedReference,
                                int columns)
{
    const std::wstring played = positionReference >= 0 ? TimeText(positionReference) + L" played"
                                                       : TimeText(elapsedReference) + L" elapsed";
    return Fitted({L"  " + played + L"  (looped playback: Ctrl+C stops)", played + L"  (looped)", played},
                  columns);
}

std::wstring HresultText(HRESULT hr)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

std::wstring PcmFormatText(const WAVEFORMATEX& format)
{
    std::wstring channels;
    if (format.nChannels == 1) {
        channels = L"mono";
    } else if (format.nChannels == 2) {
        channels = L"stereo";
    } else {
        channels = std::to_wstring(format.nChannels) + L" channels";
    }
    return std::to_wstring(format.nSamplesPerSec) + L" Hz, " + std::to_wstring(format.wBitsPerSample) +
           L"-bit, " + channels;
}

std::wstring IndentedLines(const std::wstring& text, const std::wstring& indent)
{
    std::wstring lines;
    std::wstring line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            lines += (line.empty() ? std::wstring() : indent + line) + L"\n";
            line.clear();
            // CR LF is one line break; without the skip, its LF would add an empty line.
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    // Ends a last line that has no break of its own; text already ending in a break gains no extra
    // line.
    if (!line.empty()) {
        lines += indent + line + L"\n";
    }
    return lines;
}
