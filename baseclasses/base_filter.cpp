#include "base_filter.h"

#include "base_pin.h"
#include "enum_pins.h"
#include "filter_mapper_setup.h"
#include "task_memory.h"

#include <uuids.h>

#include <cassert>
#include <cwchar>

namespace {

// Copies `source` into a fixed-size name field, cutting it to fit.
void CopyName(WCHAR* target, size_t capacityCharacters, LPCWSTR source)
{
    // The loop stops one short of the capacity so that the terminator has room: with capacity 4,
    // "Video" is stored as "Vid" plus the null. A null source gives an empty string. The capacity
    // must be at least 1, since the terminator is written in either case.
    size_t lengthCharacters = 0;
    if (source != nullptr) {
        while (lengthCharacters + 1 < capacityCharacters && source[lengthCharacters] != L'\0') {
            target[lengthCharacters] = source[lengthCharacters];
            ++lengthCharacters;
        }
    }
    target[lengthCharacters] = L'\0';
}

} // namespace

// An unconnected pin is skipped but keeps its position: with pins 0 and 2 connected and pin 1 not,
// the action sees n = 0, then n = 2. Pause relies on this when it passes n on as the end of the
// range to undo.
template <class Action> void CBaseFilter::ForEachConnectedPin(int end, Action action)
{
    assert(m_pLock->IsHeldByCurrentThread());
    for (int n = 0; n < end; ++n) {
        CBasePin* pin = GetPin(n);
        if (pin == nullptr) {
            return;
        }
        if (pin->IsConnected() && !action(n, *pin)) {
            return;
        }
    }
}

CBaseFilter::CBaseFilter(LPCTSTR name, LPUNKNOWN outer, CriticalSection* lock, REFCLSID clsid)
    : ForwardingUnknown(name, outer), m_pLock(lock), m_clsid(clsid)
{
}

CBaseFilter::~CBaseFilter() = default;

// Stop needs GetPinCount and GetPin, which the subclass implements. It therefore has to run here
// and not in ~CBaseFilter, where the subclass part is already gone.
void CBaseFilter::OnLastRelease()
{
    // Ignored on purpose: the filter goes away whatever a pin answers.
    Stop();
}

HRESULT CBaseFilter::NotifyEvent(long eventCode, LONG_PTR eventParam1, LONG_PTR eventParam2)
{
    // Read once into a local, so the pointer tested is the pointer called. No lock is taken here,
    // so a streaming thread can raise an event while another thread holds the filter lock.
    IMediaEventSink* sink = m_pSink;
    if (sink == nullptr) {
        return E_NOTIMPL;
    }
    // The caller's second parameter is overwritten for this event. The cast matters because the
    // class has several bases: the sink gets the address of the IBaseFilter part, not that of the
    // whole object.
    if (eventCode == EC_COMPLETE) {
        eventParam2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
    }
    return sink->Notify(eventCode, eventParam1, eventParam2);
}

HRESULT STDMETHODCALLTYPE CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    // IBaseFilter derives from IMediaFilter, which derives from IPersist, so one pointer serves
    // the three interfaces.
    if (IsEqualIID(riid, IID_IBaseFilter) || IsEqualIID(riid, IID_IMediaFilter) ||
        IsEqualIID(riid, IID_IPersist)) {
        return GetInterface(static_cast<IBaseFilter*>(this), ppv);
    }
    if (IsEqualIID(riid, IID_IAMovieSetup)) {
        return GetInterface(static_cast<IAMovieSetup*>(this), ppv);
    }
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE CBaseFilter::GetClassID(CLSID* pClsID)
{
    if (pClsID == nullptr) {
        return E_POINTER;
    }
    *pClsID = m_clsid;
    return S_OK;
}

// The filter ends up stopped even when a pin fails, so the result reports trouble but does not
// mean that the old state was kept. If pin 0 succeeds and pins 1 and 2 fail, pin 2 is still called
// and pin 1's code is returned. On a filter already stopped, no pin is called.
HRESULT STDMETHODCALLTYPE CBaseFilter::Stop()
{
    ScopedLock lock(*m_pLock);
    HRESULT hr = S_OK;
    if (m_State != State_Stopped) {
        // Every connected pin is deactivated even when one fails; the first
        // failure is the answer.
        ForEachConnectedPin(GetPinCount(), [&hr](int, CBasePin& pin) {
            const HRESULT pinResult = pin.Inactive();
            if (FAILED(pinResult) && SUCCEEDED(hr)) {
                hr = pinResult;
            }
            return true;
        });
    }
    m_State = State_Stopped;
    return hr;
}

// Pins are activated only when coming from the stopped state. From running, just the recorded
// state changes and no pin is told. A filter without connected pins pauses successfully, because
// hr keeps its initial S_OK.
HRESULT STDMETHODCALLTYPE CBaseFilter::Pause()
{
    ScopedLock lock(*m_pLock);
    HRESULT hr = S_OK;
    if (m_State == State_Stopped) {
        ForEachConnectedPin(GetPinCount(), [this, &hr](int n, CBasePin& pin) {
            // The undo covers positions below n, not n itself: if pin 2 fails, pins 0 and 1 get
            // Inactive. A pin whose Active fails must therefore clean up after itself.
            hr = pin.Active();
            if (FAILED(hr)) {
                // The filter stays stopped, so the pins started before this
                // one are stopped again: no Stop would reach them.
                DeactivatePinsBefore(n);
                return false;
            }
            return true;
        });
    }
    if (FAILED(hr)) {
        return hr;
    }
    m_State = State_Paused;
    return S_OK;
}

void CBaseFilter::DeactivatePinsBefore(int end)
{
    ForEachConnectedPin(end, [](int, CBasePin& pin) {
        // Ignored on purpose: the activation failure is what is reported.
        pin.Inactive();
        return true;
    });
}

HRESULT STDMETHODCALLTYPE CBaseFilter::Run(REFERENCE_TIME tStart)
{
    ScopedLock lock(*m_pLock);
    // Stored before any pin runs, and also when the filter is already running. In that case the
    // pins are not called again, so they do not hear of the new start time.
    m_tStart = tStart;
    if (m_State == State_Stopped) {
        // Pause takes the filter lock again on the same thread, so the lock has to allow nested
        // entry.
        const HRESULT paused = Pause();
        if (FAILED(paused)) {
            return paused;
        }
    }
    HRESULT hr = S_OK;
    if (m_State != State_Running) {
        ForEachConnectedPin(GetPinCount(), [tStart, &hr](int, CBasePin& pin) {
            hr = pin.Run(tStart);
            return SUCCEEDED(hr);
        });
    }
    // A pin's failure leaves the filter paused, even if this call began in the stopped state,
    // because Pause has already succeeded. The pins stay active until Stop.
    if (FAILED(hr)) {
        return hr;
    }
    m_State = State_Running;
    return S_OK;
}

// Answers at once and ignores the timeout. Without the lock, a caller can see the old state while
// Stop or Pause is still working through the pins, since m_State is written last.
HRESULT STDMETHODCALLTYPE CBaseFilter::GetState(DWORD /*dwMilliSecsTimeout*/, FILTER_STATE* State)
{
    if (State == nullptr) {
        return E_POINTER;
    }
    *State = m_State;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseFilter::SetSyncSource(IReferenceClock* pClock)
{
    ScopedLock lock(*m_pLock);
    m_pClock = ComPtr<IReferenceClock>(pClock);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseFilter::GetSyncSource(IReferenceClock** pClock)
{
    if (pClock == nullptr) {
        return E_POINTER;
    }
    ScopedLock lock(*m_pLock);
    m_pClock.CopyTo(pClock);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseFilter::EnumPins(IEnumPins** ppEnum)
{
    if (ppEnum == nullptr) {
        return E_POINTER;
    }
    return CEnumPins::Create(this, ppEnum);
}

// Matches against the string each pin gives from QueryId, comparing case. If two pins share an id,
// the one at the lower position is found.
HRESULT STDMETHODCALLTYPE CBaseFilter::FindPin(LPCWSTR Id, IPin** ppPin)
{
    if (Id == nullptr || ppPin == nullptr) {
        return E_POINTER;
    }
    *ppPin = nullptr;
    ScopedLock lock(*m_pLock);
    for (int n = 0; n < GetPinCount(); ++n) {
        CBasePin* pin = GetPin(n);
        if (pin == nullptr) {
            break;
        }
        TaskMemory<WCHAR> pinId;
        // A pin that cannot give its id is passed over, so one failure does not hide the pins
        // behind it.
        if (FAILED(pin->QueryId(pinId.Receive()))) {
            continue;
        }
        if (std::wcscmp(pinId.Get(), Id) == 0) {
            *ppPin = pin;
            pin->AddRef();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT STDMETHODCALLTYPE CBaseFilter::QueryFilterInfo(FILTER_INFO* pInfo)
{
    if (pInfo == nullptr) {
        return E_POINTER;
    }
    ScopedLock lock(*m_pLock);
    CopyName(pInfo->achName, MAX_FILTER_NAME, name_);
    // The caller gets a reference of its own to the graph.
    pInfo->pGraph = m_pGraph;
    if (m_pGraph != nullptr) {
        m_pGraph->AddRef();
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseFilter::JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName)
{
    ScopedLock lock(*m_pLock);
    m_pGraph = pGraph;
    // Cleared before the query, so that leaving the graph, or joining one without an event sink,
    // leaves no stale pointer. NotifyEvent then answers E_NOTIMPL.
    m_pSink = nullptr;
    if (pGraph != nullptr) {
        IMediaEventSink* sink = nullptr;
        if (SUCCEEDED(pGraph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) {
            // Kept without a reference, like the graph itself.
            m_pSink = sink;
            sink->Release();
        }
    }
    CopyName(name_, MAX_FILTER_NAME, pName);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseFilter::QueryVendorInfo(LPWSTR* /*pVendorInfo*/)
{
    return E_NOTIMPL;
}

HRESULT CBaseFilter::SetUpInFilterMapper(BOOL registering)
{
    const AMOVIESETUP_FILTER* setup = GetSetupData();
    // S_FALSE is a success code, so a filter without setup data does not make registration fail.
    if (setup == nullptr) {
        return S_FALSE;
    }
    ComPtr<IFilterMapper2> mapper2;
    // The older mapper is tried only when this one cannot be created. Once it exists, the result
    // of SetUpFilter is final, even if it is a failure. COM must be initialised on the calling
    // thread.
    if (SUCCEEDED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                   mapper2.ReceiveVoid()))) {
        return SetUpFilter(*mapper2.Get(), *setup, registering);
    }
    ComPtr<IFilterMapper> mapper;
    const HRESULT hr = CoCreateInstance(CLSID_FilterMapper, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper,
                                        mapper.ReceiveVoid());
    if (FAILED(hr)) {
        return hr;
    }
    return SetUpFilter(*mapper.Get(), *setup, registering);
}

HRESULT STDMETHODCALLTYPE CBaseFilter::Register()
{
    return SetUpInFilterMapper(TRUE);
}

HRESULT STDMETHODCALLTYPE CBaseFilter::Unregister()
{
    return SetUpInFilterMapper(FALSE);
}
