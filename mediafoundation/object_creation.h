// One BeginCreateObject of the byte-stream handler: the byte stream read
// into memory and a media source made from it, on a Media Foundation work
// queue; then the caller's callback. The object is also the caller's cancel
// cookie and the object of the caller's async result, by which
// EndCreateObject finds it again.
#pragma once

#include "com_ptr.h"
#include "critical_section.h"
#include "member_async_callback.h"
#include "unknown.h"

#include <windows.h>
#include <mfidl.h>

#include <atomic>
#include <cstdint>
#include <optional>

class ObjectCreation : public ForwardingUnknown<CUnknown, IUnknown> {
public:
    // A new creation over `stream` of a source playing `song` (nothing: the
    // first), reporting to `callback` with `state`; not yet started.
    static HRESULT Create(IMFByteStream* stream, std::optional<std::int32_t> song, IMFAsyncCallback* callback,
                          IUnknown* state, ComPtr<ObjectCreation>& creation);

    // Queues the work.
    HRESULT Begin();

    // From now on the work gives up where it can, and the caller hears
    // MF_E_OPERATION_CANCELLED unless it has finished already.
    void Cancel() { cancelled_ = true; }

    // The source made, for EndCreateObject: taken once; null before the end
    // or after a failure.
    HRESULT TakeSource(IUnknown** source);

    // The identity COM compares: what QueryInterface gives for IUnknown.
    IUnknown* Identity() { return reinterpret_cast<IUnknown*>(static_cast<INonDelegatingUnknown*>(this)); }

private:
    ObjectCreation();
    void Work(IMFAsyncResult* result);

    std::atomic<bool> cancelled_{false};
    ComPtr<IMFByteStream> stream_; // released when the work ends
    std::optional<std::int32_t> song_;
    ComPtr<IMFAsyncResult> result_; // the caller's; released when invoked
    CriticalSection lock_;          // guards source_
    ComPtr<IMFMediaSource> source_;
    MemberAsyncCallback<ObjectCreation, &ObjectCreation::Work> workCallback_;
};
