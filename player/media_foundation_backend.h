// The player's Media Foundation back-end (--mf): the source resolver finds
// tralmo_mf.dll through its byte-stream handler entry (other files go to
// whatever handler Media Foundation has for them); a media session plays the
// source to the streaming audio renderer, or a source reader reads its PCM.
#pragma once

#include "com_ptr.h"
#include "player_backend.h"
#include "session_playback.h"

#include <windows.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <optional>

class MediaFoundationBackend : public PlayerBackend {
public:
    // Starts Media Foundation for the back-end's lifetime. A module is played
    // from `song` of its songs (an index, or kTralmoAllSongs), or, without
    // one, as the source plays it: its first song.
    explicit MediaFoundationBackend(std::optional<ULONG> song = std::nullopt);
    ~MediaFoundationBackend() override;
    MediaFoundationBackend(const MediaFoundationBackend&) = delete;
    MediaFoundationBackend& operator=(const MediaFoundationBackend&) = delete;

    std::wstring Through() const override { return L" through Media Foundation"; }
    bool Open(const std::wstring& loadPath, const std::wstring& shownName, PlayerOutput output,
              PcmCapture* capture, PlayerFailure* failure) override;
    // Opens a media source made elsewhere, as Open does a file's; the
    // back-end shuts it down when it goes.
    bool OpenSource(IMFMediaSource* source, PlayerOutput output, PcmCapture* capture, PlayerFailure* failure);
    ModuleDescription Describe() const override { return description_; }
    bool Start(PlayerFailure* failure) override;
    PlaybackStatus Poll(DWORD waitMilliseconds) override;
    void Stop() override;

private:
    bool Resolve(const std::wstring& loadPath, const std::wstring& shownName, PlayerFailure* failure);
    PlaybackStatus PollSession(DWORD waitMilliseconds);
    PlaybackStatus PollReader(DWORD waitMilliseconds);

    HRESULT startup_;
    std::optional<ULONG> song_;
    PlayerOutput output_ = PlayerOutput::Description;
    PcmCapture* capture_ = nullptr;
    ComPtr<IMFMediaSource> source_;
    ModuleDescription description_;
    ComPtr<IMFSourceReader> reader_;
    SessionPlayback session_;
};
