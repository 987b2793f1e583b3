// IMFMediaEventGenerator for an object of ours that keeps its events in a
// Media Foundation event queue of its own: the four methods are the queue's,
// which gives MF_E_SHUTDOWN once it is shut down. `Interface` is
// IMFMediaEventGenerator or an interface built on it.
#pragma once

#include "com_ptr.h"

#include <windows.h>
#include <mfapi.h>
#include <mfobjects.h>

template <class Interface> class QueuedEventGenerator : public Interface {
public:
    HRESULT STDMETHODCALLTYPE GetEvent(DWORD flags, IMFMediaEvent** event) override
    {
        return events_->GetEvent(flags, event);
    }
    HRESULT STDMETHODCALLTYPE BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override
    {
        return events_->BeginGetEvent(callback, state);
    }
    HRESULT STDMETHODCALLTYPE EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override
    {
        return events_->EndGetEvent(result, event);
    }
    HRESULT STDMETHODCALLTYPE QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status,
                                         const PROPVARIANT* value) override
    {
        return events_->QueueEventParamVar(type, extendedType, status, value);
    }

    // The queue the object's events go out on; null until it is made.
    IMFMediaEventQueue* Events() const { return events_.Get(); }

protected:
    // Makes the queue. Called once, before the object is handed out.
    HRESULT CreateEventQueue() { return MFCreateEventQueue(events_.Receive()); }
    // From now on the queue takes no events and gives MF_E_SHUTDOWN.
    void ShutdownEventQueue()
    {
        // Ignored on purpose: a queue that will not shut down has nobody to tell.
        if (events_) {
            events_->Shutdown();
        }
    }

private:
    ComPtr<IMFMediaEventQueue> events_;
};
