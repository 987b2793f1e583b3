// CBasePin: IPin and IQualityControl for a pin of a CBaseFilter, with media
// type negotiation. References to a pin count on its filter.
//
// Locking: `m_pLock` is the filter lock. Connection, disconnection and the
// media type calls below take it; the virtual hooks are called with it held.
#pragma once

#include "com_ptr.h"
#include "critical_section.h"
#include "media_type.h"
#include "unknown.h"

#include <windows.h>
#include <strmif.h>
#include <vfwmsgs.h>

class CBaseFilter;

class CBasePin : public ForwardingUnknown<CUnknown, IPin, IQualityControl> {
public:
    // `lock` is the filter lock. `result` may be null; nothing here fails.
    CBasePin(LPCTSTR objectName, CBaseFilter* filter, CriticalSection* lock, HRESULT* result, LPCWSTR pinName,
             PIN_DIRECTION direction);
    ~CBasePin() override;

    // IUnknown: the pin's own unknown (ForwardingUnknown); AddRef and
    // Release count on the filter.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override;
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

    // IPin
    HRESULT STDMETHODCALLTYPE Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) override;
    HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) override;
    HRESULT STDMETHODCALLTYPE Disconnect() override;
    HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** pPin) override;
    HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE* pmt) override;
    HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO* pInfo) override;
    HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* pPinDir) override;
    HRESULT STDMETHODCALLTYPE QueryId(LPWSTR* Id) override;
    HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* pmt) override;
    HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes** ppEnum) override;
    HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin** apPin, ULONG* nPin) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
    // BeginFlush and EndFlush stay for the pin's direction to define.

    // IQualityControl: quality messages are not acted on (E_NOTIMPL); the
    // sink is remembered, not add-ref'd.
    HRESULT STDMETHODCALLTYPE Notify(IBaseFilter* pSelf, Quality q) override;
    HRESULT STDMETHODCALLTYPE SetSink(IQualityControl* piqc) override;

    bool IsConnected() const { return static_cast<bool>(m_Connected); }
    // The connected pin, not add-ref'd; null when unconnected.
    IPin* GetConnected() const { return m_Connected.Get(); }
    bool IsStopped() const;
    LPCWSTR Name() const { return name_; }
    const CMediaType& CurrentMediaType() const { return m_mt; }
    // Changes whenever the types the pin offers change, so enumerators can tell.
    virtual LONG GetMediaTypeVersion() { return m_TypeVersion; }
    void IncrementTypeVersion() { InterlockedIncrement(&m_TypeVersion); }

    // State changes of the filter, for connected pins; called with the filter
    // lock held. The base versions do nothing and succeed.
    virtual HRESULT Active() { return S_OK; }
    virtual HRESULT Inactive() { return S_OK; }
    virtual HRESULT Run(REFERENCE_TIME /*start*/) { return S_OK; }

    // Media types. CheckMediaType gives S_OK for a type the pin accepts.
    virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
    // Records the connection's type in m_mt.
    virtual HRESULT SetMediaType(const CMediaType* type);
    // The pin's preferred types: S_OK with position 0, 1, ... until
    // VFW_S_NO_MORE_ITEMS; E_INVALIDARG for a negative position. The base
    // pin offers none.
    virtual HRESULT GetMediaType(int position, CMediaType* type);

    // Connection hooks, called with the filter lock held: CheckConnect when
    // a connection to `pin` is tried, CompleteConnect once both ends agreed
    // (its failure undoes the connection), BreakConnect when a connection
    // attempt fails or the pin is disconnected.
    virtual HRESULT CheckConnect(IPin* pin);
    virtual HRESULT CompleteConnect(IPin* pin);
    virtual HRESULT BreakConnect();

protected:
    // Whether a connection may be made outside the stopped state.
    virtual bool CanReconnectWhenActive() { return false; }

    CBaseFilter* m_pFilter;
    CriticalSection* m_pLock;
    ComPtr<IPin> m_Connected;
    PIN_DIRECTION m_dir;
    CMediaType m_mt; // the connection's media type while connected
    // The last NewSegment received.
    REFERENCE_TIME m_tStart = 0;
    REFERENCE_TIME m_tStop = MAXLONGLONG;
    double m_dRate = 1.0;
    IQualityControl* m_pQSink = nullptr;
    // Try this pin's own types before the other pin's when negotiating.
    bool m_bTryMyTypesFirst = false;

private:
    // VFW_E_ALREADY_CONNECTED, VFW_E_NOT_STOPPED, or S_OK when a connection
    // may be made now.
    HRESULT CanConnectNow();
    // CheckConnect and CheckMediaType for a connection being made; a type
    // refused plainly gives VFW_E_TYPE_NOT_ACCEPTED. BreakConnect has run
    // when it fails.
    HRESULT CheckPeerAndType(IPin* peer, const CMediaType* type);
    // Undoes a connection being made: no peer, the initial type, BreakConnect.
    void AbandonConnection();
    HRESULT AgreeMediaType(IPin* receivePin, const CMediaType* proposed);
    HRESULT TryMediaTypes(IPin* receivePin, const CMediaType* partial, IEnumMediaTypes* types);
    HRESULT AttemptConnection(IPin* receivePin, const CMediaType* type);
    HRESULT DisconnectLocked();

    WCHAR name_[MAX_PIN_NAME] = {};
    volatile LONG m_TypeVersion = 1;
};
