/*
 * Builds a DirectShow graph for one file and then answers questions about it. Build creates the
 * graph, adds the capture filters unless the sound goes to the audio device, then adds the source
 * filter registered for the extension or, without one, lets the graph find a source. For capture
 * and description the source is joined to the Sample Grabber, and that to the Null Renderer; for
 * playing, the graph chooses the renderer. The const methods read what Build stored in source_,
 * grabber_ and seeking_, and check for null because not every path sets them.
 */
#include "player_graph.h"

#include "bstr.h"
#include "file_names.h"
#include "find_pin.h"
#include "guid_string.h"
#include "media_type.h"
#include "module_source_filter_clsid.h"
#include "player_failures.h"
#include "player_text.h"
#include "qedit_classes.h"
#include "registered_source.h"
#include "time_base.h"

#include <qnetwork.h>
#include <uuids.h>

#include <algorithm>
#include <cstring>

namespace {

// A null BSTR counts as an empty string. The length is passed along so that the text is not cut at
// an embedded null character.
std::wstring TextOf(const Bstr& text)
{
    return text.Get() == nullptr ? std::wstring() : std::wstring(text.Get(), text.Length());
}

// CoCreateInstance's answers when the class, or the DLL it names, is missing.
bool MeansNotRegistered(HRESULT hr)
{
    return hr == REGDB_E_CLASSNOTREG || hr == CO_E_DLLNOTFOUND ||
           hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
           hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

} // namespace

bool PlayerGraph::Build(const std::wstring& path, const std::wstring& shownName, PlayerOutput output,
                        ISampleGrabberCB* capture, PlayerFailure* failure)
{
    // Kept before anything can fail, because RenderWithoutRegisteredSource and FailNotPlayable
    // read them later.
    path_ = path;
    shownName_ = shownName;
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  graph_.ReceiveVoid());
    if (FAILED(hr)) {
        return FailWith(failure, L"cannot create DirectShow's filter graph", hr);
    }
    hr = graph_.As(&control_);
    if (SUCCEEDED(hr)) {
        // MinGW-w64's headers give IMediaEvent no __uuidof, so its IID is named.
        hr = graph_->QueryInterface(IID_IMediaEvent, events_.ReceiveVoid());
    }
    if (SUCCEEDED(hr)) {
        hr = graph_.As(&seeking_);
    }
    if (FAILED(hr)) {
        return FailWith(failure, L"the filter graph lacks a control interface", hr);
    }
    // A description run needs these filters too: PcmFormat reads the format from the grabber's
    // connection. They must be in place before the source, since both ways of connecting it below
    // look for the grabber's input pin.
    if (output != PlayerOutput::AudioDevice && !AddCaptureFilters(capture, failure)) {
        return false;
    }

    const std::wstring extension = FileExtensionOf(path);
    hr = AddRegisteredSourceFilter(graph_.Get(), path, source_.Receive());
    // S_FALSE is a success code, so FAILED would let it through; it has to be tested by itself. A
    // module extension then ends in the advice to register the filter, while any other extension
    // is left to the graph's own lookup.
    if (hr == S_FALSE) {
        if (IsModuleExtension(extension)) {
            return Fail(failure, PlayerExit::FilterNotRegistered,
                        NotRegisteredMessage(kDirectShowWords, extension));
        }
        return RenderWithoutRegisteredSource(output, failure);
    }
    // The extension has a registered filter, but its class cannot be created. The class ID is
    // looked up again only to name it in the message, and starts as CLSID_NULL so that there is a
    // defined value to print.
    if (MeansNotRegistered(hr)) {
        CLSID sourceClsid = CLSID_NULL;
        FindRegisteredSourceFilter(extension, &sourceClsid);
        return Fail(failure, PlayerExit::FilterNotRegistered,
                    L"the source filter registered for " + extension + L" files, " +
                        FormatGuidWide(sourceClsid).data() +
                        L", is not installed: register tralmo.dll with regsvr32");
    }
    // E_FAIL is taken as the filter refusing the content, so the file is reported as not playable.
    // Other failures keep their HRESULT in the message and exit as Failed.
    if (hr == E_FAIL) {
        return Fail(failure, PlayerExit::NotPlayable, NotAModuleMessage(kDirectShowWords, shownName_));
    }
    if (FAILED(hr)) {
        return FailWith(failure, L"cannot open " + shownName_, hr);
    }

    const ComPtr<IPin> sourceOutput = FindPinByDirection(source_.Get(), PINDIR_OUTPUT);
    if (!sourceOutput) {
        return FailWith(failure, L"the source filter has no output pin", VFW_E_NOT_FOUND);
    }
    if (output != PlayerOutput::AudioDevice) {
        return ConnectCapture(sourceOutput.Get(), failure);
    }
    // Render completes the chain from this pin, adding whatever filters are needed down to a
    // renderer.
    hr = graph_->Render(sourceOutput.Get());
    if (FAILED(hr)) {
        return FailWith(failure, L"cannot play to the default audio device", hr);
    }
    return true;
}

bool PlayerGraph::AddCaptureFilters(ISampleGrabberCB* capture, PlayerFailure* failure)
{
    HRESULT hr = CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  grabberFilter_.ReceiveVoid());
    if (SUCCEEDED(hr)) {
        hr = grabberFilter_.As(&grabber_);
    }
    if (FAILED(hr)) {
        return FailWith(failure, L"cannot create the Sample Grabber", hr);
    }
    hr = CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                          nullRenderer_.ReceiveVoid());
    if (FAILED(hr)) {
        return FailWith(failure, L"cannot create the Null Renderer", hr);
    }

    // Only PCM audio is accepted, so that RenderFile's decoders end in PCM too.
    AM_MEDIA_TYPE pcm = {};
    pcm.majortype = MEDIATYPE_Audio;
    pcm.subtype = MEDIASUBTYPE_PCM;
    hr = grabber_->SetMediaType(&pcm);
    if (SUCCEEDED(hr)) {
        // The grabber keeps no copy of the samples; their data is seen only by the callback, if
        // one is set.
        hr = grabber_->SetBufferSamples(FALSE);
    }
    if (SUCCEEDED(hr) && capture != nullptr) {
        hr = grabber_->SetCallback(capture, 1); // 1: BufferCB
    }
    if (FAILED(hr)) {
        return FailWith(failure, L"cannot set up the Sample Grabber", hr);
    }

    hr = graph_->AddFilter(grabberFilter_.Get(), L"Sample Grabber");
    if (SUCCEEDED(hr)) {
        hr = graph_->AddFilter(nullRenderer_.Get(), L"Null Renderer");
    }
    if (FAILED(hr)) {
        return FailWith(failure, L"cannot add the capture filters to the graph", hr);
    }

    // Without a clock nothing waits for its time: the stream runs as fast as it renders.
    ComPtr<IMediaFilter> graphClock;
    hr = graph_.As(&graphClock);
    if (SUCCEEDED(hr)) {
        hr = graphClock->SetSyncSource(nullptr);
    }
    if (FAILED(hr)) {
        return FailWith(failure, L"cannot take the clock from the graph", hr);
    }
    return true;
}

// Connect may insert decoders between the two pins, and the media type set on the grabber makes
// them end in PCM. A failure here therefore says something about the file and gives NotPlayable,
// whereas missing pins or a failed link to the renderer give Failed.
bool PlayerGraph::ConnectCapture(IPin* sourceOutput, PlayerFailure* failure)
{
    const ComPtr<IPin> grabberInput = FindPinByDirection(grabberFilter_.Get(), PINDIR_INPUT);
    if (!grabberInput) {
        return FailWith(failure, L"the capture filters lack their pins", VFW_E_NOT_FOUND);
    }
    const HRESULT hr = graph_->Connect(sourceOutput, grabberInput.Get());
    if (FAILED(hr)) {
        return Fail(failure, PlayerExit::NotPlayable,
                    shownName_ + L" gives no PCM audio (" + HresultText(hr) + L")");
    }
    return ConnectGrabberToRenderer(failure);
}

// Must run after the grabber's input is connected, because the grabber has no type to offer on its
// output before that. The Null Renderer ends the stream and drops the samples once the grabber has
// passed them on.
bool PlayerGraph::ConnectGrabberToRenderer(PlayerFailure* failure)
{
    const ComPtr<IPin> grabberOutput = FindPinByDirection(grabberFilter_.Get(), PINDIR_OUTPUT);
    const ComPtr<IPin> rendererInput = FindPinByDirection(nullRenderer_.Get(), PINDIR_INPUT);
    if (!grabberOutput || !rendererInput) {
        return FailWith(failure, L"the capture filters lack their pins", VFW_E_NOT_FOUND);
    }
    const HRESULT hr = graph_->Connect(grabberOutput.Get(), rendererInput.Get());
    if (FAILED(hr)) {
        return FailWith(failure, L"cannot connect the Sample Grabber to the Null Renderer", hr);
    }
    return true;
}

// Handles files whose extension has no source filter of its own. Failures to load or connect the
// source go through FailNotPlayable, so a module under a wrong extension gets the advice to rename
// it.
bool PlayerGraph::RenderWithoutRegisteredSource(PlayerOutput output, PlayerFailure* failure)
{
    if (output != PlayerOutput::AudioDevice) {
        // The graph's own source lookup (a module by its signature, other
        // media by theirs), then the source into the Sample Grabber: rendering
        // the file would try the Null Renderer first, which takes anything.
        HRESULT hr = graph_->AddSourceFilter(path_.c_str(), L"Source", source_.Receive());
        if (FAILED(hr)) {
            return FailNotPlayable(failure, L"is not a module, nor a file DirectShow can play (" +
                                                HresultText(hr) + L")");
        }
        const ComPtr<IPin> sourceOutput = FindPinByDirection(source_.Get(), PINDIR_OUTPUT);
        const ComPtr<IPin> grabberInput = FindPinByDirection(grabberFilter_.Get(), PINDIR_INPUT);
        if (!sourceOutput || !grabberInput ||
            FAILED(graph_->Connect(sourceOutput.Get(), grabberInput.Get()))) {
            return FailNotPlayable(failure, L"gives no PCM audio");
        }
        return ConnectGrabberToRenderer(failure);
    }
    const HRESULT hr = graph_->RenderFile(path_.c_str(), nullptr);
    if (FAILED(hr)) {
        return FailNotPlayable(failure,
                               L"is not a module, nor a file DirectShow can play (" + HresultText(hr) + L")");
    }
    // RenderFile does not say which source it added, so the graph is searched for it afterwards.
    // Finding none is no failure: the file still plays, only without a title or song message.
    FindFileSource();
    return true;
}

bool PlayerGraph::FailNotPlayable(PlayerFailure* failure, const std::wstring& what) const
{
    return Fail(failure, PlayerExit::NotPlayable,
                NotPlayableMessage(kDirectShowWords, path_, shownName_, what));
}

// Keeps the first filter that offers IFileSourceFilter and leaves source_ as it was when there is
// none.
void PlayerGraph::FindFileSource()
{
    ComPtr<IEnumFilters> filters;
    if (FAILED(graph_->EnumFilters(filters.Receive()))) {
        return;
    }
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.Receive(), nullptr) == S_OK) {
        ComPtr<IFileSourceFilter> fileSource;
        if (SUCCEEDED(filter.As(&fileSource))) {
            source_ = filter;
            return;
        }
    }
}

std::wstring PlayerGraph::Title() const
{
    ComPtr<IAMMediaContent> content;
    if (source_ && SUCCEEDED(source_.As(&content))) {
        Bstr title;
        // Only S_OK counts: another success code, such as S_FALSE, may come without a text.
        if (content->get_Title(title.Receive()) == S_OK && title.Length() != 0) {
            return TextOf(title);
        }
    }
    return std::wstring();
}

std::wstring PlayerGraph::SongMessage() const
{
    ComPtr<IAMMediaContent> content;
    if (!source_ || FAILED(source_.As(&content))) {
        return std::wstring();
    }
    Bstr message;
    if (content->get_Description(message.Receive()) != S_OK) {
        return std::wstring();
    }
    return TextOf(message);
}

REFERENCE_TIME PlayerGraph::DurationReference() const
{
    REFERENCE_TIME duration = -1;
    if (!seeking_ || FAILED(seeking_->GetDuration(&duration))) {
        return -1;
    }
    // Our filter's media time is module time times 152 by its contract, about
    // 0.39 % short of the time the audio takes; the player shows the latter.
    if (duration > 0 && SourceIsModuleFilter()) {
        // The media time is turned back into module time and then into the time the audio takes,
        // so a reported 100 s is shown as about 100.4 s. Other sources keep their duration as
        // reported, as do values of zero or below, which mean unknown.
        return time_base::ModuleToPlayReference(time_base::ReferenceToModule(duration));
    }
    return duration;
}

bool PlayerGraph::SourceIsModuleFilter() const
{
    // A missing source or a failed GetClassID counts as a foreign filter, which leaves the
    // duration unscaled.
    CLSID sourceClsid = CLSID_NULL;
    return source_ && SUCCEEDED(source_->GetClassID(&sourceClsid)) &&
           IsEqualCLSID(sourceClsid, CLSID_ModuleSourceFilter);
}

REFERENCE_TIME PlayerGraph::PositionReference() const
{
    REFERENCE_TIME position = -1;
    if (!seeking_ || FAILED(seeking_->GetCurrentPosition(&position))) {
        return -1;
    }
    return position;
}

// With capture filters the answer is the type that reaches the grabber, after any decoders. When
// playing there is no grabber, so the source's own output is asked, and a source that gives
// compressed audio yields false. `format` is written only on success.
bool PlayerGraph::PcmFormat(WAVEFORMATEX* format) const
{
    // Filled in by the callee; its format block and pUnk go with it.
    CMediaType connected;
    // Stays a failure when there is neither a grabber nor a source to ask.
    HRESULT hr = E_FAIL;
    if (grabber_) {
        hr = grabber_->GetConnectedMediaType(&connected);
    } else if (source_) {
        const ComPtr<IPin> output = FindPinByDirection(source_.Get(), PINDIR_OUTPUT);
        hr = output ? output->ConnectionMediaType(&connected) : VFW_E_NOT_FOUND;
    }
    if (FAILED(hr)) {
        return false;
    }
    // A PCMWAVEFORMAT (no cbSize) is as good as a WAVEFORMATEX here.
    if (!IsEqualGUID(connected.formattype, FORMAT_WaveFormatEx) || connected.pbFormat == nullptr ||
        connected.cbFormat < sizeof(PCMWAVEFORMAT)) {
        return false;
    }
    WAVEFORMATEX wave = {};
    // Copies no more than either side holds: 16 bytes from a PCMWAVEFORMAT, which leaves cbSize at
    // zero, and 18 from a WAVEFORMATEX or anything longer.
    std::memcpy(&wave, connected.pbFormat, std::min<std::size_t>(connected.cbFormat, sizeof(wave)));
    if (wave.wFormatTag != WAVE_FORMAT_PCM) {
        return false;
    }
    // Bytes beyond the structure were not copied, so it must not announce any.
    wave.cbSize = 0;
    *format = wave;
    return true;
}
