// CBaseOutputPin: an output pin that delivers media samples to an input pin
// through IMemInputPin, with allocator negotiation and delivery helpers.
//
// Locking: connection and activation run under the filter lock (`m_pLock`).
// The delivery helpers take no lock: they run on the streaming thread, or on
// a seeking thread while the connection stands.
#pragma once

#include "base_pin.h"
#include "com_ptr.h"

#include <windows.h>
#include <strmif.h>

class CBaseOutputPin : public CBasePin {
public:
    CBaseOutputPin(LPCTSTR objectName, CBaseFilter* filter, CriticalSection* lock, HRESULT* result,
                   LPCWSTR pinName);

    // Connection: the other pin must be an input pin with IMemInputPin, and
    // an allocator must be agreed on before the connection stands.
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT CompleteConnect(IPin* pin) override;
    HRESULT BreakConnect() override;

    // Takes the input pin's allocator requirements (none stated: all zero;
    // alignment 0 becomes 1), tries the input pin's allocator, else a new one
    // from InitAllocator, sizes it with DecideBufferSize and hands it to the
    // input pin with NotifyAllocator. The allocator is returned add-ref'd.
    virtual HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator);
    // Sets the allocator's properties from `request` (the input pin's
    // requirements) and checks what was granted.
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
    // A new standard memory allocator (CLSID_MemoryAllocator).
    virtual HRESULT InitAllocator(IMemAllocator** allocator);

    // Commits the allocator on leaving the stopped state, decommits it on
    // returning to it. VFW_E_NO_ALLOCATOR when there is none.
    HRESULT Active() override;
    HRESULT Inactive() override;

    // An empty sample from the agreed allocator (blocks while all are in use,
    // fails once it is decommitted).
    virtual HRESULT GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* startTime,
                                      REFERENCE_TIME* endTime, DWORD flags);
    // These pass the sample or call to the connected input pin and give
    // VFW_E_NOT_CONNECTED when there is none.
    virtual HRESULT Deliver(IMediaSample* sample);
    virtual HRESULT DeliverEndOfStream();
    virtual HRESULT DeliverBeginFlush();
    virtual HRESULT DeliverEndFlush();
    virtual HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

    // IPin: an output pin accepts no connection from another pin, and none
    // of the calls that travel downstream to an input pin (E_UNEXPECTED).
    HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

protected:
    ComPtr<IMemAllocator> m_pAllocator;
    ComPtr<IMemInputPin> m_pInputPin;
};
