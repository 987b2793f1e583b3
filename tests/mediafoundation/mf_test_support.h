// What the Media Foundation tests share: Media Foundation started in the
// test program, tralmo_mf.dll of this build registered with Wine's regsvr32,
// DUMB's own rendering to compare with, and reading a source reader to its end.
#pragma once

#include "com_ptr.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <cstdint>
#include <string>
#include <vector>

// COM (multithreaded) and Media Foundation for one scope.
class MediaFoundationStarted {
public:
    MediaFoundationStarted();
    ~MediaFoundationStarted();
    MediaFoundationStarted(const MediaFoundationStarted&) = delete;
    MediaFoundationStarted& operator=(const MediaFoundationStarted&) = delete;

    HRESULT Result() const { return result_; }

private:
    HRESULT comResult_;
    HRESULT result_;
};

// tralmo_mf.dll's Windows path, and regsvr32 on it (its exit code).
std::wstring MediaFoundationDllPath();
DWORD RegisterMediaFoundationServer(bool unregister);
// Removes the COM class and every handler key of ours, whoever else's values
// they hold.
void ForgetMediaFoundationRegistration();
// Both DLLs registered afresh, for tests that play through either front end
// (regsvr32 must succeed on each), and every entry of both taken away again.
void RegisterBothServers();
void ForgetBothServers();
// HKLM's ByteStreamHandlers subkey for an extension or MIME type.
std::string HandlerKeyPath(const char* name);
// Our class identifier in registry form.
std::string HandlerClsidText();

// DllCanUnloadNow of the tralmo_mf.dll loaded in this process; S_OK also when
// it is not loaded (nothing of it is alive).
HRESULT MediaFoundationDllCanUnloadNow();

// Whether `object` was made by the tralmo_mf.dll loaded in this process (its
// interface table lies in that DLL's image), so that a test of what the
// resolver picked fails when another handler (Wine's own) answers instead.
bool IsMadeByTralmoMf(IUnknown* object);

struct PcmFormat {
    int sampleRate = 44100;
    int channels = 2;
    int bits = 16;
    int BlockAlignBytes() const { return channels * bits / 8; }
};

// What DUMB renders for the module file at `path` (loaded by the first of its
// loaders that takes it), to the module's end, with the other settings at
// their defaults, from the module time nearest to `startReference` (play
// time). Empty when DUMB does not load it.
std::vector<std::uint8_t> RenderWithDumb(const std::string& path, const PcmFormat& format,
                                         LONGLONG startReference = 0);

// The same for the song that starts at `startOrder` (DUMB's
// dumb_it_start_at_order, to its first loop), from `skipModule` into it.
std::vector<std::uint8_t> RenderSongWithDumb(const std::string& path, const PcmFormat& format, int startOrder,
                                             long skipModule = 0);

struct ReadSampleRecord {
    LONGLONG time = 0;
    LONGLONG duration = 0;
    bool discontinuity = false;
    std::size_t bytes = 0;
};

struct ReadOutcome {
    std::vector<std::uint8_t> pcm;
    std::vector<ReadSampleRecord> samples;
    bool ended = false;
    HRESULT failure = S_OK; // the first failing ReadSample, if any
};

// Reads the first audio stream until its end (or `mostSamples` samples).
ReadOutcome ReadToEnd(IMFSourceReader* reader, std::size_t mostSamples = 1000000);

// The source reader and the source resolver on a file, as applications use them.
HRESULT CreateReaderFromPath(const std::string& path, ComPtr<IMFSourceReader>& reader);
HRESULT CreateSourceFromPath(const std::string& path, ComPtr<IMFMediaSource>& source);

// An ANSI path as the wide string Media Foundation takes.
std::wstring WidePath(const std::string& path);

// A variant holding a 64-bit time.
PROPVARIANT TimeVariant(LONGLONG time);

// The next event of `generator`, waited for up to `timeoutMilliseconds`
// (polled, so that a missing event fails the test instead of hanging it).
// MEError with E_FAIL in `status` when none came; `event` may be null.
struct NextEvent {
    MediaEventType type = MEError;
    HRESULT status = E_FAIL;
    ComPtr<IMFMediaEvent> event;
};
NextEvent WaitForNextEvent(IMFMediaEventGenerator* generator, DWORD timeoutMilliseconds = 5000);

// Events of `generator` up to and including the first of type `wanted`;
// their types in order. The last one is not `wanted` when it did not come.
std::vector<MediaEventType> EventsUntil(IMFMediaEventGenerator* generator, MediaEventType wanted,
                                        DWORD timeoutMilliseconds = 10000, NextEvent* last = nullptr);

// Success once tralmo_mf.dll has no object alive (work items let go of
// theirs shortly after they run), waiting up to 30 seconds.
::testing::AssertionResult EverythingReleased();
