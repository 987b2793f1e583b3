#include "module_properties.h"

#include "bounded_length.h"
#include "module_readers.h"
#include "shown_title.h"
#include "time_base.h"

#include <dumb.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

std::wstring WideFromAnsi(const char* text)
{
    const int lengthBytes = static_cast<int>(std::strlen(text));
    if (lengthBytes == 0) {
        return std::wstring();
    }
    const int lengthCharacters = MultiByteToWideChar(CP_ACP, 0, text, lengthBytes, nullptr, 0);
    if (lengthCharacters <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(lengthCharacters), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, lengthBytes, wide.data(), lengthCharacters);
    return wide;
}

std::wstring TitleOf(DUH* duh)
{
    const char* title = duh_get_tag(duh, "TITLE");
    return title != nullptr ? ShownTitle(WindowsTextFromModuleText(title)) : std::wstring();
}

std::wstring SongMessageOf(DUH* duh)
{
    DUMB_IT_SIGDATA* itData = duh_get_it_sigdata(duh);
    const unsigned char* message = itData != nullptr ? dumb_it_sd_get_song_message(itData) : nullptr;
    return message != nullptr ? WindowsTextFromModuleText(reinterpret_cast<const char*>(message))
                              : std::wstring();
}

HRESULT Read(const void* data, std::size_t sizeBytes, std::chrono::milliseconds lengthBound,
             ModuleProperties& properties)
{
    const auto deadline = std::chrono::steady_clock::now() + lengthBound;
    // The quick readers: the length is measured below, within the bound.
    constexpr bool kMeasureLength = false;
    const DuhHandle duh = ReadMemoryWithFirstAccepting(kMeasureLength, data, sizeBytes);
    if (!duh) {
        return HRESULT_FROM_WIN32(ERROR_BAD_FORMAT);
    }
    ModuleProperties read;
    read.Title = TitleOf(duh.get());
    read.Comment = SongMessageOf(duh.get());
    const std::optional<std::int32_t> lengthModule = MeasureLengthBefore(duh.get(), deadline);
    if (lengthModule) {
        read.DurationReference = static_cast<std::uint64_t>(time_base::ModuleToReference(*lengthModule));
    }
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

std::wstring WindowsTextFromModuleText(const char* text)
{
    return WithWindowsLineBreaks(WideFromAnsi(text));
}

std::wstring WithWindowsLineBreaks(const std::wstring& text)
{
    std::wstring windowsText;
    windowsText.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t character = text[i];
        if (character == L'\r' || character == L'\n') {
            windowsText += L"\r\n";
            if (character == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
                ++i;
            }
            continue;
        }
        windowsText += character;
    }
    return windowsText;
}
