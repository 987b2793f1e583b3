// The player's filter graph: the file's source filter (the one registered for
// its extension, else whatever RenderFile finds) rendered either to the
// default audio device or, for the WAV and info modes, into a Sample Grabber
// and a Null Renderer with no reference clock, so that it runs as fast as the
// source renders.
#pragma once

#include "com_ptr.h"
#include "player_backend.h"

#include <windows.h>
#include <dshow.h>
#include <mmreg.h>
#include <qedit.h>

#include <string>

class PlayerGraph {
public:
    PlayerGraph() = default;
    PlayerGraph(const PlayerGraph&) = delete;
    PlayerGraph& operator=(const PlayerGraph&) = delete;

    // Builds and connects the graph for `path`; messages name the file
    // `shownName` (as the user spelled it). PlayerOutput::Capture and Description build the capture graph;
    // with Capture, `capture` receives every buffer (ISampleGrabberCB::BufferCB)
    // and must outlive this object. False, with `failure` filled in, when the
    // file cannot be played.
    bool Build(const std::wstring& path, const std::wstring& shownName, PlayerOutput output,
               ISampleGrabberCB* capture, PlayerFailure* failure);

    IMediaControl* Control() const { return control_.Get(); }
    IMediaEvent* Events() const { return events_.Get(); }

    // The source's title; empty when it has none.
    std::wstring Title() const;
    // The source's description (a module's song message); empty when it has none.
    std::wstring SongMessage() const;
    // The play time in 100 ns units (for our module filter its media time
    // converted back to the module's length); negative when unknown.
    REFERENCE_TIME DurationReference() const;
    // The graph's position, from its clock (play time); negative when
    // unknown. Once the stream is complete, Wine's graph gives its stop
    // position instead, which is a filter's media time.
    REFERENCE_TIME PositionReference() const;
    // The PCM format that reaches the renderer or the grabber. False when the
    // stream is not PCM or the format cannot be told.
    bool PcmFormat(WAVEFORMATEX* format) const;

private:
    bool AddCaptureFilters(ISampleGrabberCB* capture, PlayerFailure* failure);
    bool ConnectCapture(IPin* sourceOutput, PlayerFailure* failure);
    bool ConnectGrabberToRenderer(PlayerFailure* failure);
    bool RenderWithoutRegisteredSource(PlayerOutput output, PlayerFailure* failure);
    bool FailNotPlayable(PlayerFailure* failure, const std::wstring& what) const;
    void FindFileSource();
    bool SourceIsModuleFilter() const;

    std::wstring path_;
    std::wstring shownName_;
    ComPtr<IGraphBuilder> graph_;
    ComPtr<IMediaControl> control_;
    ComPtr<IMediaEvent> events_;
    ComPtr<IMediaSeeking> seeking_;
    ComPtr<IBaseFilter> source_;
    ComPtr<IBaseFilter> grabberFilter_;
    ComPtr<ISampleGrabber> grabber_;
    ComPtr<IBaseFilter> nullRenderer_;
};
