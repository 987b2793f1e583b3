// What the base-class tests share: COM for each test, a filter graph of
// Wine's own, pin lookup and waiting for graph events.
#pragma once

#include "com_initialization.h"
#include "com_ptr.h"
#include "event.h"
#include "find_pin.h"
#include "unknown.h"

#include <gtest/gtest.h>

#include <dshow.h>

// strmiids defines these, but MinGW-w64's qedit.h does not declare them.
EXTERN_C const CLSID CLSID_SampleGrabber;
EXTERN_C const CLSID CLSID_NullRenderer;

// Each test runs in the multithreaded apartment and checks that every
// object of ours it made is gone at its end.
class ComTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(com_.Result(), S_OK);
        objectsAtStart_ = CUnknown::ObjectsActive();
    }
    void TearDown() override
    {
        EXPECT_EQ(CUnknown::ObjectsActive(), objectsAtStart_) << "objects of ours leaked";
    }

    LONG objectsAtStart_ = 0;

private:
    ComInitialization com_{COINIT_MULTITHREADED};
};

inline ComPtr<IBaseFilter> CreateWineFilter(REFCLSID clsid, HRESULT* result = nullptr)
{
    ComPtr<IBaseFilter> filter;
    const HRESULT hr =
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.ReceiveVoid());
    if (result != nullptr) {
        *result = hr;
    }
    return filter;
}

// Wine 8's system clock loses the wake-up its last release sends when its
// advise thread is not yet, or not at that moment, asleep (a clock first
// used just before the graph goes, as a quick Run and Stop does): the
// release then waits for that thread for ever. A time advised now and
// waited for proves the thread asleep with nothing left to wait for, where
// the release's wake-up reaches it.
inline void LetTheClockSettle(IGraphBuilder* graph)
{
    ComPtr<IMediaFilter> mediaFilter;
    ComPtr<IReferenceClock> clock;
    if (graph == nullptr || FAILED(graph->QueryInterface(IID_IMediaFilter, mediaFilter.ReceiveVoid())) ||
        mediaFilter->GetSyncSource(clock.Receive()) != S_OK || !clock) {
        return;
    }
    Event due(Event::Reset::Manual);
    REFERENCE_TIME now = 0;
    DWORD_PTR cookie = 0;
    constexpr REFERENCE_TIME kOneMillisecond = 10000;
    if (FAILED(clock->GetTime(&now)) ||
        FAILED(clock->AdviseTime(now, kOneMillisecond, reinterpret_cast<HEVENT>(due.Handle()), &cookie))) {
        return;
    }
    EXPECT_TRUE(due.Wait(5000)) << "the graph's clock did not keep its time";
    // Ignored on purpose: S_FALSE once the time has come, as it should have.
    clock->Unadvise(cookie);
}

// A graph of Wine's filter graph manager, without a clock unless asked.
struct Graph {
    explicit Graph(bool withClock = false)
    {
        HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                      builder.ReceiveVoid());
        EXPECT_EQ(hr, S_OK);
        if (FAILED(hr)) {
            return;
        }
        EXPECT_EQ(builder.As(&control), S_OK);
        // MinGW-w64's control.h gives IMediaEvent no __uuidof.
        EXPECT_EQ(builder->QueryInterface(IID_IMediaEvent, events.ReceiveVoid()), S_OK);
        if (!withClock) {
            ComPtr<IMediaFilter> mediaFilter;
            EXPECT_EQ(builder.As(&mediaFilter), S_OK);
            EXPECT_EQ(mediaFilter->SetSyncSource(nullptr), S_OK);
        }
    }
    // Stops the graph and lets its clock settle before the graph goes.
    ~Graph()
    {
        if (control) {
            control->Stop();
        }
        LetTheClockSettle(builder.Get());
    }

    // Waits for an event with `code`, passing over others; false on timeout.
    // The event's first parameter goes to `param1` when given.
    bool WaitForEvent(long code, DWORD timeoutMilliseconds, LONG_PTR* param1 = nullptr)
    {
        const DWORD started = GetTickCount();
        for (;;) {
            const DWORD elapsed = GetTickCount() - started;
            if (elapsed >= timeoutMilliseconds) {
                return false;
            }
            long found = 0;
            LONG_PTR first = 0;
            LONG_PTR second = 0;
            const HRESULT hr = events->GetEvent(&found, &first, &second, timeoutMilliseconds - elapsed);
            if (hr == E_ABORT) {
                // Wine's graph may give up before the timeout when its
                // queue ran empty; keep waiting until ours runs out.
                Sleep(1);
                continue;
            }
            if (hr != S_OK) {
                ADD_FAILURE() << "GetEvent: 0x" << std::hex << hr;
                return false;
            }
            events->FreeEventParams(found, first, second);
            if (found == code) {
                if (param1 != nullptr) {
                    *param1 = first;
                }
                return true;
            }
        }
    }

    ComPtr<IGraphBuilder> builder;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEvent> events;
};

// A filter we made and hold one reference to, as an IBaseFilter.
template <class T> ComPtr<IBaseFilter> Adopt(T* filter)
{
    ComPtr<IBaseFilter> owned;
    owned.Attach(static_cast<IBaseFilter*>(filter));
    return owned;
}
