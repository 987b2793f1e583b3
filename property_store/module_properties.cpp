/*
 * Turns a module's bytes into the title, message, length and song count that are shown for it.
 * Read opens the module, takes the texts, then measures the length and counts the songs against
 * one common deadline. Running out of time is no failure: the texts are still given, without the
 * length or the count.
 */
#include "module_properties.h"

#include "ansi_text.h"
#include "bounded_length.h"
#include "module_readers.h"
#include "module_songs.h"
#include "module_texts.h"
#include "shown_title.h"
#include "time_base.h"

#include <new>
#include <vector>

namespace {

HRESULT Read(const void* data, std::size_t sizeBytes, std::chrono::milliseconds lengthBound,
             ModuleProperties& properties)
{
    // Taken before the module is opened, so the time spent on opening it counts against the bound
    // too.
    const auto deadline = std::chrono::steady_clock::now() + lengthBound;
    // The quick readers: the length is measured below, within the bound.
    constexpr bool kMeasureLength = false;
    const DuhHandle duh = ReadMemoryWithFirstAccepting(kMeasureLength, data, sizeBytes);
    if (!duh) {
        return HRESULT_FROM_WIN32(ERROR_BAD_FORMAT);
    }
    ModuleProperties read;
    read.Title = ShownTitle(WithWindowsLineBreaks(WideFromAnsi(ModuleTag(duh.get(), kTitleTag))));
    read.Comment = WithWindowsLineBreaks(WideFromAnsi(ModuleSongMessage(duh.get())));
    const std::optional<std::int32_t> lengthModule = MeasureLengthBefore(duh.get(), deadline);
    if (lengthModule) {
        // Songs are looked for only once the length is known; without it SongCount stays 0.
        read.DurationReference = static_cast<std::uint64_t>(time_base::ModuleToPlayReference(*lengthModule));
        // Within what is left of the same bound.
        const std::optional<std::vector<ModuleSong>> songs = FindSongsBefore(duh.get(), deadline);
        if (songs) {
            read.SongCount = static_cast<std::uint32_t>(songs->size());
        }
    }
    // The caller's object is written only here, so a failure leaves it as it was.
    properties = std::move(read);
    return S_OK;
}

} // namespace

HRESULT ReadModuleProperties(const void* data, std::size_t sizeBytes, std::chrono::milliseconds lengthBound,
                             ModuleProperties& properties)
{
    try {
        return Read(data, sizeBytes, lengthBound, properties);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

std::wstring WithWindowsLineBreaks(const std::wstring& text)
{
    std::wstring windowsText;
    windowsText.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t character = text[i];
        if (character == L'\r' || character == L'\n') {
            windowsText += L"\r\n";
            // CR LF is taken as one break, while LF CR counts as two: "a\r\nb" keeps one line
            // break, "a\n\rb" gets two.
            if (character == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
                ++i;
            }
            continue;
        }
        windowsText += character;
    }
    return windowsText;
}
