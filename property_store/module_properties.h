// What the shell and the media apps show of a module: its title, its length
// and its song message, read from the module's bytes. Nothing here depends on
// the user's playback settings: a module's title, length and message are its
// own.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct ModuleProperties {
    std::wstring Title;   // empty when the module has none
    std::wstring Comment; // the IT song message, lines ending in CR LF; empty when none
    // The play time in 100 ns units, as the shell defines System.Media.Duration
    // (not the filter's media time); nothing when it could not be measured
    // within the bound.
    std::optional<std::uint64_t> DurationReference;
    // How many songs the module holds (each reached from an order no song
    // before it plays); 0 when they could not be counted within the bound.
    std::uint32_t SongCount = 0;
};

// How long measuring a module's length may take before the properties are
// given without it: Explorer waits for them on the thread that draws its
// window. A normal module measures in a few milliseconds.
constexpr std::chrono::milliseconds kLengthMeasurementBound{250};

// Reads the `sizeBytes` bytes at `data` with DUMB's quick readers, in the
// order the filter tries them, and measures the length within `lengthBound`.
// S_OK; HRESULT_FROM_WIN32(ERROR_BAD_FORMAT) when no reader takes the bytes
// (none, too many for DUMB, or not a module); E_OUTOFMEMORY.
HRESULT ReadModuleProperties(const void* data, std::size_t sizeBytes, std::chrono::milliseconds lengthBound,
                             ModuleProperties& properties);

// `text` with every line break (CR, LF or CR LF) made CR LF.
std::wstring WithWindowsLineBreaks(const std::wstring& text);
