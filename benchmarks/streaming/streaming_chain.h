// A source -> Wine's Sample Grabber -> Wine's Null Renderer, in a graph of
// Wine's own without a clock: samples go as fast as the source makes them.
#pragma once

#include "benchmark_failure.h"
#include "com_ptr.h"
#include "find_pin.h"

#include <dshow.h>
#include <qedit.h>

#include <string>

// strmiids defines them; MinGW-w64's qedit.h does not declare them.
EXTERN_C const CLSID CLSID_SampleGrabber;
EXTERN_C const CLSID CLSID_NullRenderer;

class StreamingChain {
public:
    // `callback` (may be null) sees every sample on the streaming thread.
    explicit StreamingChain(ISampleGrabberCB* callback = nullptr);
    ~StreamingChain();
    StreamingChain(const StreamingChain&) = delete;
    StreamingChain& operator=(const StreamingChain&) = delete;

    // Adds `source` and connects it through the grabber to the renderer.
    HRESULT Connect(IBaseFilter* source);
    HRESULT Run() { return control_->Run(); }
    // Waits for EC_COMPLETE; false on a timeout or an abort.
    bool WaitForCompletion(DWORD timeoutMilliseconds);
    // The source's output pin.
    IPin* SourceOutput() const { return sourceOutput_.Get(); }

private:
    ComPtr<IGraphBuilder> builder_;
    ComPtr<IMediaControl> control_;
    ComPtr<IMediaEvent> events_;
    ComPtr<IBaseFilter> grabber_;
    ComPtr<IBaseFilter> renderer_;
    ComPtr<IPin> sourceOutput_;
};
