/*
 * Builds a DirectShow graph in which the caller's source feeds a sample grabber and then a null
 * renderer, and waits for playback to end. The constructor makes the graph and the two fixed
 * filters; Connect then adds the source and joins the pins, after which Run and WaitForCompletion
 * make sense. Failed creation calls in the constructor throw through Fail, while Connect hands its
 * HRESULT back.
 */
#include "streaming_chain.h"

#include <cstdio>
#include <stdexcept>

namespace {

ComPtr<IBaseFilter> WineFilter(REFCLSID classId, const char* name)
{
    ComPtr<IBaseFilter> filter;
    const HRESULT hr =
        CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.ReceiveVoid());
    if (FAILED(hr)) {
        Fail(name, hr);
    }
    return filter;
}

} // namespace

StreamingChain::StreamingChain(ISampleGrabberCB* callback)
{
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  builder_.ReceiveVoid());
    if (FAILED(hr)) {
        Fail("the filter graph", hr);
    }
    builder_.As(&control_);
    // MinGW-w64's control.h gives IMediaEvent no __uuidof.
    builder_->QueryInterface(IID_IMediaEvent, events_.ReceiveVoid());
    ComPtr<IMediaFilter> mediaFilter;
    builder_.As(&mediaFilter);
    // Without this call the graph would choose a default clock when run, and the renderer would
    // hold each sample until its presentation time.
    hr = mediaFilter->SetSyncSource(nullptr);
    if (FAILED(hr)) {
        Fail("SetSyncSource", hr);
    }
    grabber_ = WineFilter(CLSID_SampleGrabber, "the Sample Grabber");
    renderer_ = WineFilter(CLSID_NullRenderer, "the Null Renderer");
    if (callback != nullptr) {
        ComPtr<ISampleGrabber> grabbing;
        grabber_.As(&grabbing);
        // 0 selects SampleCB, which receives the IMediaSample itself; 1 would select BufferCB.
        const int kCallSampleCB = 0;
        grabbing->SetCallback(callback, kCallSampleCB);
    }
}

StreamingChain::~StreamingChain()
{
    // Ignored on purpose: the chain goes whatever the graph says.
    control_->Stop();
}

HRESULT StreamingChain::Connect(IBaseFilter* source)
{
    HRESULT hr = builder_->AddFilter(source, L"Source");
    if (SUCCEEDED(hr)) {
        hr = builder_->AddFilter(grabber_.Get(), L"Grabber");
    }
    if (SUCCEEDED(hr)) {
        hr = builder_->AddFilter(renderer_.Get(), L"Renderer");
    }
    sourceOutput_ = FindPinByDirection(source, PINDIR_OUTPUT);
    if (SUCCEEDED(hr)) {
        // ConnectDirect joins exactly these two pins and inserts no converter between them; the
        // null media type leaves the format to the pins. The temporary pin pointers live until the
        // call returns.
        hr = builder_->ConnectDirect(sourceOutput_.Get(),
                                     FindPinByDirection(grabber_.Get(), PINDIR_INPUT).Get(), nullptr);
    }
    if (SUCCEEDED(hr)) {
        hr = builder_->ConnectDirect(FindPinByDirection(grabber_.Get(), PINDIR_OUTPUT).Get(),
                                     FindPinByDirection(renderer_.Get(), PINDIR_INPUT).Get(), nullptr);
    }
    return hr;
}

bool StreamingChain::WaitForCompletion(DWORD timeoutMilliseconds)
{
    // Fixed once, so that unrelated events and early give-ups do not lengthen the wait.
    const ULONGLONG deadline = GetTickCount64() + timeoutMilliseconds;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) {
            return false;
        }
        long code = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        // Only the remaining time is passed: with a timeout of 5000 and 1200 ms gone, GetEvent
        // waits at most 3800.
        const HRESULT hr = events_->GetEvent(&code, &first, &second, static_cast<long>(deadline - now));
        if (hr == E_ABORT) {
            // Wine's graph may give up before the timeout when its queue ran empty.
            Sleep(1);
            continue;
        }
        if (FAILED(hr)) {
            return false;
        }
        // Event parameters can own strings or interfaces, so they are freed for each event
        // received, whether or not it ends the wait.
        events_->FreeEventParams(code, first, second);
        if (code == EC_COMPLETE) {
            return true;
        }
        if (code == EC_ERRORABORT || code == EC_USERABORT) {
            return false;
        }
    }
}
