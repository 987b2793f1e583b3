/*
 * Connects an output pin to an input pin's memory transport and sends samples and stream calls
 * across it. CheckConnect obtains the peer's IMemInputPin, CompleteConnect then uses it to agree
 * on an allocator, and BreakConnect drops both. Between those points, Active commits the
 * allocator, GetDeliveryBuffer draws samples from it and Deliver hands them to the peer. Samples
 * travel through m_pInputPin, while end of stream, flushes and segments go through the IPin in
 * m_Connected.
 */
#include "base_output_pin.h"

#include <uuids.h>
#include <vfwmsgs.h>

CBaseOutputPin::CBaseOutputPin(LPCTSTR objectName, CBaseFilter* filter, CriticalSection* lock,
                               HRESULT* result, LPCWSTR pinName)
    : CBasePin(objectName, filter, lock, result, pinName, PINDIR_OUTPUT)
{
}

HRESULT CBaseOutputPin::CheckConnect(IPin* pin)
{
    // The direction test comes first, so joining two output pins reports VFW_E_INVALID_DIRECTION
    // and not a missing transport.
    HRESULT hr = CBasePin::CheckConnect(pin);
    if (FAILED(hr)) {
        return hr;
    }
    // Kept from here on because CompleteConnect needs it. If a later step of the attempt fails,
    // CBasePin calls BreakConnect, which releases it.
    hr = pin->QueryInterface(IID_IMemInputPin, m_pInputPin.ReceiveVoid());
    if (FAILED(hr)) {
        m_pInputPin.Reset();
        return VFW_E_NO_TRANSPORT;
    }
    return S_OK;
}

// A failure here undoes the whole connection: AttemptConnection disconnects the peer, which has
// already accepted, and then abandons this side.
HRESULT CBaseOutputPin::CompleteConnect(IPin* /*pin*/)
{
    return DecideAllocator(m_pInputPin.Get(), m_pAllocator.Receive());
}

// Also called after attempts that failed early, so either member may still be empty. Both are
// empty afterwards, and a second call does no harm.
HRESULT CBaseOutputPin::BreakConnect()
{
    if (m_pAllocator) {
        // Ignored on purpose: a connection breaks whatever the allocator says.
        m_pAllocator->Decommit();
        m_pAllocator.Reset();
    }
    m_pInputPin.Reset();
    return S_OK;
}

HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator)
{
    if (pin == nullptr || allocator == nullptr) {
        return E_POINTER;
    }
    *allocator = nullptr;

    ALLOCATOR_PROPERTIES requirements = {};
    if (FAILED(pin->GetAllocatorRequirements(&requirements))) {
        // No requirements stated; a failing pin may have written some anyway.
        requirements = ALLOCATOR_PROPERTIES();
    }
    // Alignment is a divisor and 0 is unusable as one, so a pin that states nothing gets 1,
    // meaning any address will do.
    if (requirements.cbAlign == 0) {
        requirements.cbAlign = 1;
    }

    // The input pin's own allocator first, then one of our own.
    ComPtr<IMemAllocator> candidate;
    // A failure anywhere in this first attempt is not reported. It only leads on to the second
    // allocator, whose own error is what the caller sees.
    HRESULT hr = pin->GetAllocator(candidate.Receive());
    if (SUCCEEDED(hr) && candidate) {
        // Each attempt gets a fresh copy, because DecideBufferSize receives a writable pointer.
        // Changes made for the first allocator must not carry over to the second.
        ALLOCATOR_PROPERTIES request = requirements;
        hr = DecideBufferSize(candidate.Get(), &request);
        if (SUCCEEDED(hr)) {
            // Told only after the sizes are settled, so the input pin can read the final
            // properties. FALSE says that the samples are not read-only.
            hr = pin->NotifyAllocator(candidate.Get(), FALSE);
            if (SUCCEEDED(hr)) {
                *allocator = candidate.Detach();
                return S_OK;
            }
        }
    }

    // Reached when the input pin offers no allocator, or when its allocator failed at sizing or
    // was refused. The same two steps follow, but now a failure ends the negotiation.
    hr = InitAllocator(candidate.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    ALLOCATOR_PROPERTIES request = requirements;
    hr = DecideBufferSize(candidate.Get(), &request);
    if (FAILED(hr)) {
        return hr;
    }
    hr = pin->NotifyAllocator(candidate.Get(), FALSE);
    if (FAILED(hr)) {
        return hr;
    }
    *allocator = candidate.Detach();
    return S_OK;
}

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** allocator)
{
    return CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                            reinterpret_cast<void**>(allocator));
}

// CBaseFilter::Pause calls this for connected pins, and an error keeps the filter stopped.
// GetBuffer on the allocator works only after this commit.
HRESULT CBaseOutputPin::Active()
{
    if (!m_pAllocator) {
        return VFW_E_NO_ALLOCATOR;
    }
    return m_pAllocator->Commit();
}

// Decommitting also releases a streaming thread blocked in GetBuffer, which then fails. Without
// that, a worker waiting for a free sample might never notice the stop.
HRESULT CBaseOutputPin::Inactive()
{
    if (!m_pAllocator) {
        return VFW_E_NO_ALLOCATOR;
    }
    return m_pAllocator->Decommit();
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* startTime,
                                          REFERENCE_TIME* endTime, DWORD flags)
{
    if (sample == nullptr) {
        return E_POINTER;
    }
    *sample = nullptr;
    // The code differs from the VFW_E_NO_ALLOCATOR that Active gives in the same situation, so
    // callers cannot test for one value in both places.
    if (!m_pAllocator) {
        return E_NOINTERFACE;
    }
    return m_pAllocator->GetBuffer(sample, startTime, endTime, flags);
}

// Receive runs on the calling thread and may block there. The peer's result is passed back
// unchanged; S_FALSE is a success code that asks for no more samples, so testing with SUCCEEDED
// alone would miss it.
HRESULT CBaseOutputPin::Deliver(IMediaSample* sample)
{
    if (!m_pInputPin) {
        return VFW_E_NOT_CONNECTED;
    }
    return m_pInputPin->Receive(sample);
}

HRESULT CBaseOutputPin::DeliverEndOfStream()
{
    if (!m_Connected) {
        return VFW_E_NOT_CONNECTED;
    }
    return m_Connected->EndOfStream();
}

// Meant to overtake the data: it may come from a seeking thread while the streaming thread is
// inside Deliver, and so takes no lock that could hold it back.
HRESULT CBaseOutputPin::DeliverBeginFlush()
{
    if (!m_Connected) {
        return VFW_E_NOT_CONNECTED;
    }
    return m_Connected->BeginFlush();
}

HRESULT CBaseOutputPin::DeliverEndFlush()
{
    if (!m_Connected) {
        return VFW_E_NOT_CONNECTED;
    }
    return m_Connected->EndFlush();
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    if (!m_Connected) {
        return VFW_E_NOT_CONNECTED;
    }
    return m_Connected->NewSegment(start, stop, rate);
}

// Connections are started from this side with Connect, which then calls ReceiveConnection on the
// input pin.
HRESULT STDMETHODCALLTYPE CBaseOutputPin::ReceiveConnection(IPin* /*pConnector*/,
                                                            const AM_MEDIA_TYPE* /*pmt*/)
{
    return E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE CBaseOutputPin::EndOfStream()
{
    return E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE CBaseOutputPin::BeginFlush()
{
    return E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE CBaseOutputPin::EndFlush()
{
    return E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE CBaseOutputPin::NewSegment(REFERENCE_TIME /*tStart*/, REFERENCE_TIME /*tStop*/,
                                                     double /*dRate*/)
{
    return E_UNEXPECTED;
}
