// CBaseFilter: IBaseFilter (with IMediaFilter and IPersist) and IAMovieSetup
// over a list of pins that a subclass keeps.
//
// Locking: the filter lock passed in at construction (for a CSource, its
// state lock) guards the state, the clock, the graph and name, and the pin
// list; pins use the same lock for connection and activation. It is taken
// before any lock of a pin's own (a playback lock), never after one.
#pragma once

#include "com_ptr.h"
#include "critical_section.h"
#include "unknown.h"

#include <windows.h>
#include <evcode.h>
#include <strmif.h>
#include <vfwmsgs.h>

class CBasePin;
struct AMOVIESETUP_FILTER;

class CBaseFilter : public ForwardingUnknown<CUnknown, IBaseFilter, IAMovieSetup> {
public:
    // `lock` is the filter lock; it must outlive the filter.
    CBaseFilter(LPCTSTR name, LPUNKNOWN outer, CriticalSection* lock, REFCLSID clsid);
    ~CBaseFilter() override;

    // The pin list, kept by the subclass; GetPin gives null past the end.
    virtual int GetPinCount() = 0;
    virtual CBasePin* GetPin(int n) = 0;

    // Raises an event at the graph's event sink; E_NOTIMPL outside a graph.
    // An EC_COMPLETE carries this filter as its second parameter.
    HRESULT NotifyEvent(long eventCode, LONG_PTR eventParam1, LONG_PTR eventParam2);

    // The caller holds the filter lock, or accepts a state that may change.
    bool IsActive() const { return m_State != State_Stopped; }
    bool IsStopped() const { return m_State == State_Stopped; }
    // The graph this filter has joined (not add-ref'd: the graph holds us).
    IFilterGraph* GetFilterGraph() const { return m_pGraph; }
    // Changes whenever a pin is added or removed, so enumerators can tell.
    LONG GetPinVersion() const { return m_PinVersion; }
    void IncrementPinVersion() { InterlockedIncrement(&m_PinVersion); }

    // What IAMovieSetup enters in the filter mapper. Null (the base
    // answer): Register and Unregister do nothing and give S_FALSE.
    virtual const AMOVIESETUP_FILTER* GetSetupData() { return nullptr; }

    // IUnknown: forwarded to the owner (ForwardingUnknown).
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IPersist
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* pClsID) override;

    // IMediaFilter
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME tStart) override;
    HRESULT STDMETHODCALLTYPE GetState(DWORD dwMilliSecsTimeout, FILTER_STATE* State) override;
    HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* pClock) override;
    HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock** pClock) override;

    // IBaseFilter
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** ppEnum) override;
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR Id, IPin** ppPin) override;
    HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* pInfo) override;
    HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) override;
    HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR* pVendorInfo) override;

    // IAMovieSetup
    HRESULT STDMETHODCALLTYPE Register() override;
    HRESULT STDMETHODCALLTYPE Unregister() override;

protected:
    // A filter released while it streams is stopped first, so that no pin's
    // worker thread outlives the object it calls.
    void OnLastRelease() override;
    // Inactive for the connected pins at positions below `end`; the caller
    // holds the filter lock.
    void DeactivatePinsBefore(int end);
    // Calls `action(n, pin)` for each connected pin at positions below `end`,
    // in order, while it answers true; the list ends at the first null pin.
    // The caller holds the filter lock.
    template <class Action> void ForEachConnectedPin(int end, Action action);
    // Registers (or unregisters) GetSetupData() with the filter mapper.
    HRESULT SetUpInFilterMapper(BOOL registering);

    CriticalSection* m_pLock;
    FILTER_STATE m_State = State_Stopped;
    ComPtr<IReferenceClock> m_pClock;
    REFERENCE_TIME m_tStart = 0; // the stream time offset given to Run
    CLSID m_clsid;
    // Neither is add-ref'd: the graph references us, so we cannot also
    // reference the graph.
    IFilterGraph* m_pGraph = nullptr;
    IMediaEventSink* m_pSink = nullptr;
    WCHAR name_[MAX_FILTER_NAME] = {};

private:
    volatile LONG m_PinVersion = 1;
};
