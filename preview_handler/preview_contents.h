// What the preview pane shows of the file Explorer hands it as a stream: the
// module's title, format, length, channels and song message, with the bytes
// it plays from; or, for a file that is no module, a notice saying why.
// Read with the property handler's bounds: at most kMostModuleBytes, and the
// length measured within kLengthMeasurementBound.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <strmif.h>

#include <cstdint>
#include <string>
#include <vector>

struct PreviewContents {
    bool isModule = false;
    std::wstring notice;            // not a module: why, in a sentence
    std::wstring title;             // the module's, else the file's name
    std::wstring format;            // the format's name
    int channels = 0;               // 0: not known
    REFERENCE_TIME lengthReference = -1; // negative: not measured
    std::wstring songMessage;       // lines ending in CR LF; empty: none
    std::vector<std::uint8_t> bytes; // the module, for playback
};

// Reads `stream` from its start. Never fails: what cannot be read gives a
// notice. E_OUTOFMEMORY only when not even the notice can be made.
HRESULT ReadPreviewContents(IStream* stream, PreviewContents& contents);

// `text` without the blanks (spaces, tabs, NULs) at its end.
std::wstring WithoutTrailingBlanks(const std::wstring& text);

// The file name in a path: the text after the last backslash or slash.
std::wstring FileNameOf(const std::wstring& path);

// A play time as people read it: "m:ss", or "h:mm:ss" from an hour on;
// whole seconds played.
std::wstring PlayTimeText(REFERENCE_TIME reference);
// A length the same way, to the nearest second.
std::wstring LengthText(REFERENCE_TIME reference);
