// What a media stream is given of the media source it is part of: the
// source's interface, which the stream hands out and counts its references
// on, and the one way its requests reach the source. Everything else goes
// the other way: the source drives the stream.
#pragma once

#include <windows.h>
#include <mfidl.h>

class StreamHost {
public:
    // The source; it outlives the stream's every use of it.
    virtual IMFMediaSource* Source() = 0;

    // Queues a request for one sample, which the source serves on its own
    // time with MEMediaSample (carrying `token`, which may be null) or
    // MEEndOfStream on the stream. S_OK: queued. MF_E_SHUTDOWN: the source
    // is shut down. MF_E_MEDIA_SOURCE_WRONGSTATE: it is stopped.
    // MF_E_INVALIDREQUEST: the stream is not selected. MF_E_END_OF_STREAM:
    // the end went out and no restart was asked since. E_OUTOFMEMORY, or the
    // work queue's failure: nothing was queued.
    virtual HRESULT QueueSampleRequest(IUnknown* token) = 0;

protected:
    ~StreamHost() = default;
};
