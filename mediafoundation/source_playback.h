// What a media source plays: the playback state over its module, the
// presentation time its samples count from, and the one sample rendered
// ahead of its request. Load and the descriptor's reads come before the
// source is handed out; after that only the source's run calls it, one call
// at a time, so it needs no lock of its own beyond the playback state's.
#pragma once

#include "com_ptr.h"
#include "stored_settings_playback.h"
#include "time_base.h"

#include <windows.h>
#include <mfidl.h>

#include <cstdint>
#include <string>
#include <vector>

class SourcePlayback {
public:
    // Reads the settings; ending the playback writes them back.
    SourcePlayback() = default;
    SourcePlayback(const SourcePlayback&) = delete;
    SourcePlayback& operator=(const SourcePlayback&) = delete;

    // Loads the module in `module` (copied by DUMB) and reads its texts:
    // S_OK, or MF_E_UNSUPPORTED_BYTESTREAM_TYPE when no loader accepts the bytes.
    HRESULT Load(const std::vector<std::uint8_t>& module);

    // Plays `song` of the module's songs, or all of them in a row
    // (PlaybackState::ChooseSong): S_OK, or E_INVALIDARG for a song it lacks.
    HRESULT ChooseSong(std::int32_t song) { return playback_.ChooseSong(song); }
    // How many songs the module holds: 1 or more, counted at the load.
    UINT32 SongCount() const { return songCount_; }
    std::int32_t ChosenSong() const { return playback_.ChosenSong(); }

    // The stream's one media type, PCM as the settings give it.
    HRESULT CreateMediaType(IMFMediaType** type) const;
    // The play time of the module's length, the presentation's duration; -1
    // when it was not measured.
    REFERENCE_TIME DurationReference() const
    {
        const std::int32_t lengthModule = playback_.LengthModule();
        return lengthModule >= 0 ? time_base::ModuleToPlayReference(lengthModule) : -1;
    }
    // Empty when the module has none.
    const std::wstring& Title() const { return title_; }
    const std::wstring& SongMessage() const { return songMessage_; }

    // Starts the module again at `positionReference`, the presentation time
    // (play time) the next samples count from, from the module time nearest
    // to it; a sample rendered ahead is dropped.
    void RestartAt(REFERENCE_TIME positionReference);
    // The presentation time at which the next sample begins, one rendered
    // ahead included.
    REFERENCE_TIME NextSampleTime();
    // Drops a sample rendered ahead, and an end found ahead (on stop).
    void ForgetRenderedAhead();

    // The next sample: the one rendered ahead, or a new one. S_OK and the
    // sample; S_FALSE and none at the end of the module; or the failure.
    HRESULT TakeNextSample(IMFSample** sample);
    // Whether RenderAhead has something to do: nothing rendered ahead yet,
    // and no end found.
    bool CanRenderAhead() const { return !renderedAhead_ && !endRenderedAhead_; }
    // Renders the next sample ahead of its request. A failure is left for
    // the request, which meets it again and reports it.
    void RenderAhead();

private:
    // The duration, which no sample passes; -1 with looped playback (the
    // module never ends) or an unknown length.
    REFERENCE_TIME EndReference() const;
    // Frames of one media sample: block_frames::FramesPerBlock of the
    // BufferSize setting for a consumer that asks for no number, and half a
    // second at most.
    std::int32_t FramesPerSample() const;

    StoredSettingsPlayback playback_;
    std::wstring title_;
    std::wstring songMessage_;
    REFERENCE_TIME startReference_ = 0; // presentation time of the last restart
    ComPtr<IMFSample> renderedAhead_;   // the next sample, rendered before its request
    bool endRenderedAhead_ = false;     // rendering ahead found the module's end
    UINT32 songCount_ = 1;
};
