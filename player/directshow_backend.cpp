/*
 * Runs a module through a DirectShow graph and translates its events into the player's status.
 * Open builds the graph, with the grabber callback only for a capture; Start runs it, and Poll
 * reads one event at a time. While capturing, PCM does not pass through Poll: the graph's
 * streaming thread hands it to the callback, which appends it to the capture.
 */
#include "directshow_backend.h"

#include "player_failures.h"
#include "player_text.h"

HRESULT STDMETHODCALLTYPE SampleGrabberCapture::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    // Both identifiers yield the same pointer, as COM identity asks. No AddRef follows, because
    // the count is a constant.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ISampleGrabberCB)) {
        *ppv = static_cast<ISampleGrabberCB*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE SampleGrabberCapture::SampleCB(double, IMediaSample*)
{
    // The grabber is set up to call BufferCB only.
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE SampleGrabberCapture::BufferCB(double, BYTE* buffer, LONG bufferBytes)
{
    // A buffer with nothing to append is skipped and still answered with S_OK, so the stream goes
    // on.
    if (capture_ != nullptr && buffer != nullptr && bufferBytes > 0) {
        capture_->Append(buffer, static_cast<std::uint32_t>(bufferBytes));
    }
    return S_OK;
}

DirectShowBackend::~DirectShowBackend()
{
    // The graph must stop before the members go, since its streaming thread may still be calling
    // the grabber callback.
    Stop();
}

bool DirectShowBackend::Open(const std::wstring& loadPath, const std::wstring& shownName, PlayerOutput output,
                             PcmCapture* capture, PlayerFailure* failure)
{
    // The capture is set before the graph is built, so the callback has its target before any
    // buffer can arrive. For the audio device the graph gets no callback at all.
    grabberCapture_.SetCapture(capture);
    const bool capturing = output == PlayerOutput::Capture && capture != nullptr;
    return graph_.Build(loadPath, shownName, output, capturing ? &grabberCapture_ : nullptr, failure);
}

ModuleDescription DirectShowBackend::Describe() const
{
    ModuleDescription description;
    description.title = graph_.Title();
    description.durationReference = graph_.DurationReference();
    description.hasFormat = graph_.PcmFormat(&description.format);
    description.songMessage = graph_.SongMessage();
    return description;
}

bool DirectShowBackend::Start(PlayerFailure* failure)
{
    const HRESULT hr = graph_.Control()->Run();
    // Run may return S_FALSE while filters are still changing state; that counts as success here.
    if (FAILED(hr)) {
        return FailWith(failure, L"cannot start playback", hr);
    }
    running_ = true;
    return true;
}

PlaybackStatus DirectShowBackend::Poll(DWORD waitMilliseconds)
{
    PlaybackStatus status;
    long code = 0;
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    // Waits up to the given time for one event. With none, the status keeps its initial state and
    // only the position is filled in.
    if (graph_.Events()->GetEvent(&code, &first, &second, static_cast<long>(waitMilliseconds)) == S_OK) {
        // The parameters are plain values for the codes we read.
        graph_.Events()->FreeEventParams(code, first, second);
        if (code == EC_COMPLETE || code == EC_USERABORT) {
            status.state = RunState::Ended;
        } else if (code == EC_ERRORABORT || code == EC_STREAM_ERROR_STOPPED) {
            status.state = RunState::Failed;
            // For both error events the first parameter carries the HRESULT.
            status.failure = L"playback failed (" + HresultText(static_cast<HRESULT>(first)) + L")";
        }
        if (code == EC_COMPLETE) {
            // A complete graph gives its stop position, a filter's media time:
            // the stream has played to its end, which is its length in play time.
            const REFERENCE_TIME durationReference = graph_.DurationReference();
            // Without a known duration the graph's own position is reported below instead.
            if (durationReference > 0) {
                status.positionReference = durationReference;
                return status;
            }
        }
    }
    status.positionReference = graph_.PositionReference();
    return status;
}

void DirectShowBackend::Stop()
{
    // Set only after a successful Run, so Stop can be repeated, or called when Open failed,
    // without touching the graph's control interface.
    if (running_) {
        graph_.Control()->Stop();
        running_ = false;
    }
}
