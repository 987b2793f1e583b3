#include "player_text.h"

#include "time_base.h"

#include <cstdio>
#include <string>

namespace {

using time_base::kReferencePerSecond;

} // namespace

std::wstring TimeText(REFERENCE_TIME timeReference)
{
    if (timeReference < 0) {
        return L"?:??";
    }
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

std::wstring ProgressLine(REFERENCE_TIME positionReference, REFERENCE_TIME durationReference,
                          REFERENCE_TIME elapsedReference, int barWidthCharacters)
{
    int filled = 0;
    if (durationReference > 0 && positionReference > 0) {
        filled = positionReference >= durationReference
                     ? barWidthCharacters
                     : static_cast<int>(positionReference * barWidthCharacters / durationReference);
    }
    std::wstring line = L"[";
    line.append(static_cast<std::size_t>(filled), L'#');
    line.append(static_cast<std::size_t>(barWidthCharacters - filled), L'-');
    const std::wstring duration = durationReference > 0 ? TimeText(durationReference) : std::wstring(L"?:??");
    line +=
        L"]  " + TimeText(positionReference) + L" / " + duration + L"  elapsed " + TimeText(elapsedReference);
    return line;
}

std::wstring LoopedProgressLine(REFERENCE_TIME positionReference, REFERENCE_TIME elapsedReference)
{
    const std::wstring played = positionReference >= 0 ? TimeText(positionReference) + L" played"
                                                       : TimeText(elapsedReference) + L" elapsed";
    return L"  " + played + L"  (looped playback: Ctrl+C stops)";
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
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines += indent + line + L"\n";
    }
    return lines;
}
