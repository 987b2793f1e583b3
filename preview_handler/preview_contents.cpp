/*
 * Turns a stream into what the pane can show: a playable module with its facts and bytes, or a
 * one-sentence notice. ReadPreviewContents wraps Read, which loads the bytes, has their properties
 * measured and fills in the result; the text helpers trim names and format times, the latter for
 * the pane too. A file that cannot be read or recognised becomes a notice, while running out of
 * memory travels as an exception to one place.
 */
#include "preview_contents.h"

#include "module_format.h"
#include "module_properties.h"
#include "module_size_bound.h"
#include "stream_contents.h"
#include "task_memory.h"

#include <cstdio>
#include <new>

namespace {

constexpr REFERENCE_TIME kReferencePerSecond = 10000000;

std::wstring StreamName(IStream* stream)
{
    STATSTG status = {};
    if (FAILED(stream->Stat(&status, STATFLAG_DEFAULT))) {
        return std::wstring();
    }
    // The caller of Stat must free the name it returns, so an owner takes it before FileNameOf can
    // throw.
    TaskMemory<wchar_t> name;
    *name.Receive() = status.pwcsName;
    return name.Get() != nullptr ? FileNameOf(name.Get()) : std::wstring();
}

std::wstring ResultText(HRESULT hr)
{
    wchar_t text[16];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

void Read(IStream* stream, PreviewContents& contents)
{
    contents = PreviewContents();
    const std::wstring fileName = WithoutTrailingBlanks(StreamName(stream));
    contents.title = fileName.empty() ? L"Untitled" : fileName;
    std::vector<std::uint8_t> bytes;
    HRESULT hr = ReadStreamContents(stream, kMostModuleBytes, bytes);
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE)) {
        contents.notice = L"This file is too large to be a module.";
        return;
    }
    if (hr == HRESULT_FROM_WIN32(ERROR_BAD_FORMAT)) {
        contents.notice = L"This file is empty.";
        return;
    }
    // Thrown so that ReadPreviewContents makes the one out-of-memory notice and drops whatever was
    // filled in.
    if (hr == E_OUTOFMEMORY) {
        throw std::bad_alloc();
    }
    if (FAILED(hr)) {
        contents.notice = L"This file could not be read (" + ResultText(hr) + L").";
        return;
    }
    ModuleProperties properties;
    hr = ReadModuleProperties(bytes.data(), bytes.size(), kLengthMeasurementBound, properties);
    if (hr == E_OUTOFMEMORY) {
        throw std::bad_alloc();
    }
    if (FAILED(hr)) {
        contents.notice = L"This file is not a module that Tralmo can play.";
        return;
    }
    const ModuleFormat format = ReadModuleFormat(bytes.data(), bytes.size());
    // A title of blanks alone trims to nothing, and the file name set above stays.
    const std::wstring title = WithoutTrailingBlanks(properties.Title);
    if (!title.empty()) {
        contents.title = title;
    }
    contents.format = format.name;
    contents.channels = format.channels;
    if (properties.DurationReference) {
        contents.lengthReference = static_cast<REFERENCE_TIME>(*properties.DurationReference);
    }
    contents.songMessage = properties.Comment;
    contents.bytes = std::move(bytes);
    // Reached only when the checks above have passed; the notice paths return with this still
    // false.
    contents.isModule = true;
}

} // namespace

HRESULT ReadPreviewContents(IStream* stream, PreviewContents& contents)
{
    try {
        if (stream == nullptr) {
            contents = PreviewContents();
            contents.title = L"Untitled";
            contents.notice = L"There is no file to show.";
            return S_OK;
        }
        Read(stream, contents);
        return S_OK;
    } catch (const std::bad_alloc&) {
        // Making the notice allocates too, so a second failure is caught here and reported as a
        // result code.
        try {
            contents = PreviewContents();
            contents.notice = L"There is not enough memory to show this file.";
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
}

std::wstring WithoutTrailingBlanks(const std::wstring& text)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == L' ' || text[end - 1] == L'\t' || text[end - 1] == L'\0')) {
        --end;
    }
    return text.substr(0, end);
}

std::wstring FileNameOf(const std::wstring& path)
{
    // A path ending in a separator gives an empty name, which Read turns into Untitled.
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring PlayTimeText(REFERENCE_TIME reference)
{
    const long long seconds = reference > 0 ? reference / kReferencePerSecond : 0;
    wchar_t text[32];
    // 3725 seconds give 1:02:05 and 125 seconds give 2:05; zero and negative times give 0:00.
    if (seconds >= 3600) {
        std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%lld:%02lld:%02lld", seconds / 3600,
                      seconds / 60 % 60, seconds % 60);
    } else {
        std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%lld:%02lld", seconds / 60, seconds % 60);
    }
    return text;
}

std::wstring LengthText(REFERENCE_TIME reference)
{
    // Half a second is added before the cut to whole seconds: 89.5 s gives 1:30, where
    // PlayTimeText alone gives 1:29.
    return PlayTimeText(reference + kReferencePerSecond / 2);
}
