#include "base_pin.h"

#include "base_filter.h"
#include "enum_media_types.h"
#include "task_memory.h"

#include <vfwmsgs.h>

#include <cassert>
#include <cstring>
#include <cwchar>

namespace {

// Codes that say only "this type will not do"; any other failure of an
// attempt says more and is worth reporting when negotiation gives up.
bool IsPlainRefusal(HRESULT hr)
{
    return hr == E_FAIL || hr == E_INVALIDARG || hr == VFW_E_TYPE_NOT_ACCEPTED;
}

} // namespace

CBasePin::CBasePin(LPCTSTR objectName, CBaseFilter* filter, CriticalSection* lock, HRESULT* /*result*/,
                   LPCWSTR pinName, PIN_DIRECTION direction)
    : ForwardingUnknown(objectName, nullptr), m_pFilter(filter), m_pLock(lock), m_dir(direction)
{
    if (pinName != nullptr) {
        std::wcsncpy(name_, pinName, MAX_PIN_NAME - 1);
    }
}

CBasePin::~CBasePin() = default;

HRESULT STDMETHODCALLTYPE CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IPin)) {
        return GetInterface(static_cast<IPin*>(this), ppv);
    }
    if (IsEqualIID(riid, IID_IQualityControl)) {
        return GetInterface(static_cast<IQualityControl*>(this), ppv);
    }
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// A reference to the pin is a reference to the filter, so holding just a pin keeps the whole
// filter alive.
ULONG STDMETHODCALLTYPE CBasePin::NonDelegatingAddRef()
{
    return m_pFilter->AddRef();
}

ULONG STDMETHODCALLTYPE CBasePin::NonDelegatingRelease()
{
    // The filter owns the pin and deletes it; the pin never deletes itself.
    return m_pFilter->Release();
}

bool CBasePin::IsStopped() const
{
    return m_pFilter->IsStopped();
}

// Without a type, the pins' own lists are searched. A given type is copied first, and the copy may
// be partial, in which case it acts as a filter on those lists.
HRESULT STDMETHODCALLTYPE CBasePin::Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt)
{
    if (pReceivePin == nullptr) {
        return E_POINTER;
    }
    ScopedLock lock(*m_pLock);
    const HRESULT allowed = CanConnectNow();
    if (FAILED(allowed)) {
        return allowed;
    }
    if (pmt == nullptr) {
        return AgreeMediaType(pReceivePin, nullptr);
    }
    HRESULT copied = S_OK;
    const CMediaType proposed(*pmt, &copied);
    if (FAILED(copied)) {
        return copied;
    }
    return AgreeMediaType(pReceivePin, &proposed);
}

HRESULT CBasePin::AgreeMediaType(IPin* receivePin, const CMediaType* proposed)
{
    // A complete type is tried as it is; otherwise each side's types are
    // tried in turn, those matching the partial type only.
    if (proposed != nullptr && !proposed->IsPartiallySpecified()) {
        return AttemptConnection(receivePin, proposed);
    }
    HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
    for (int pass = 0; pass < 2; ++pass) {
        // Chooses whose list comes first. With m_bTryMyTypesFirst false, pass 0 compares true with
        // false and takes the peer's types, and pass 1 compares false with false and takes our
        // own. With it true, the order is reversed.
        const bool ownTypes = (pass == 0) == m_bTryMyTypesFirst;
        ComPtr<IEnumMediaTypes> types;
        const HRESULT enumerated =
            ownTypes ? EnumMediaTypes(types.Receive()) : receivePin->EnumMediaTypes(types.Receive());
        // A side that cannot list its types is skipped, since the other side's list may still hold
        // a match.
        if (FAILED(enumerated) || !types) {
            continue;
        }
        const HRESULT hr = TryMediaTypes(receivePin, proposed, types.Get());
        if (SUCCEEDED(hr)) {
            return S_OK;
        }
        // Only a telling failure replaces the default. If pass 0 ends in VFW_E_NO_TRANSPORT and
        // pass 1 only in refusals, VFW_E_NO_TRANSPORT is returned; if both passes give telling
        // codes, the later one wins.
        if (!IsPlainRefusal(hr) && hr != VFW_E_NO_ACCEPTABLE_TYPES) {
            failure = hr;
        }
    }
    return failure;
}

HRESULT CBasePin::TryMediaTypes(IPin* receivePin, const CMediaType* partial, IEnumMediaTypes* types)
{
    // The enumerator may have been used before, so it is rewound to offer its types from the
    // start.
    if (FAILED(types->Reset())) {
        return VFW_E_NO_ACCEPTABLE_TYPES;
    }
    HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
    for (;;) {
        AM_MEDIA_TYPE* next = nullptr;
        ULONG fetched = 0;
        if (types->Next(1, &next, &fetched) != S_OK || fetched != 1 || next == nullptr) {
            DeleteMediaType(next);
            return failure;
        }
        HRESULT copied = S_OK;
        const CMediaType candidate(*next, &copied);
        // The enumerator's record belongs to us and is freed as soon as the copy is made, before
        // any path leaves the loop. The error check on the copy has to come after this.
        DeleteMediaType(next);
        if (FAILED(copied)) {
            return copied;
        }
        // Types that do not fit the partial type are dropped without bothering the peer, and leave
        // the failure code as it is.
        if (partial != nullptr && !candidate.MatchesPartial(partial)) {
            continue;
        }
        const HRESULT hr = AttemptConnection(receivePin, &candidate);
        if (SUCCEEDED(hr)) {
            return S_OK;
        }
        if (!IsPlainRefusal(hr)) {
            failure = hr;
        }
    }
}

HRESULT CBasePin::AttemptConnection(IPin* receivePin, const CMediaType* type)
{
    // The caller holds the filter lock.
    assert(m_pLock->IsHeldByCurrentThread());
    // Our own checks come before the peer is asked, so a type we refuse costs no call to
    // ReceiveConnection. On failure CheckPeerAndType has already cleaned up.
    HRESULT hr = CheckPeerAndType(receivePin, type);
    if (FAILED(hr)) {
        return hr;
    }
    // Set before the hooks and the peer's call, so that code run by them finds this pin connected.
    // Each failure below must therefore reach AbandonConnection.
    m_Connected = ComPtr<IPin>(receivePin);
    hr = SetMediaType(type);
    if (SUCCEEDED(hr)) {
        hr = receivePin->ReceiveConnection(static_cast<IPin*>(this), type);
        if (SUCCEEDED(hr)) {
            // Comes after the peer has accepted, because an output pin settles the allocator here,
            // with an input pin that already knows the type. From this point a failure also has to
            // be undone on the peer's side.
            hr = CompleteConnect(receivePin);
            if (SUCCEEDED(hr)) {
                return S_OK;
            }
            // Ignored on purpose: the connection fails whatever the other
            // pin answers.
            receivePin->Disconnect();
        }
    }
    AbandonConnection();
    return hr;
}

// Shared by Connect and ReceiveConnection. The existing connection is tested first, so a connected
// pin in a running filter answers VFW_E_ALREADY_CONNECTED. A subclass can lift the stopped rule
// through CanReconnectWhenActive, but not the other one.
HRESULT CBasePin::CanConnectNow()
{
    if (IsConnected()) {
        return VFW_E_ALREADY_CONNECTED;
    }
    if (!IsStopped() && !CanReconnectWhenActive()) {
        return VFW_E_NOT_STOPPED;
    }
    return S_OK;
}

HRESULT CBasePin::CheckPeerAndType(IPin* peer, const CMediaType* type)
{
    assert(m_pLock->IsHeldByCurrentThread());
    HRESULT hr = CheckConnect(peer);
    if (FAILED(hr)) {
        // CheckConnect may have kept something before it failed, such as an output pin's transport
        // interface, and BreakConnect is the hook that lets it go.
        BreakConnect();
        return hr;
    }
    hr = CheckMediaType(type);
    // Only S_OK accepts a type, so S_FALSE counts as a refusal although it is a success code.
    // S_FALSE and E_FAIL both become VFW_E_TYPE_NOT_ACCEPTED, while a code such as E_OUTOFMEMORY
    // passes through for the negotiation to report.
    if (hr != S_OK) {
        BreakConnect();
        return SUCCEEDED(hr) || IsPlainRefusal(hr) ? VFW_E_TYPE_NOT_ACCEPTED : hr;
    }
    return S_OK;
}

// Unlike DisconnectLocked, this clears the peer first and cannot be refused, so a BreakConnect
// override must not count on m_Connected being set.
void CBasePin::AbandonConnection()
{
    m_Connected.Reset();
    m_mt.InitMediaType();
    // Ignored on purpose: the connection failed whatever this answers.
    BreakConnect();
}

// The accepting half of AttemptConnection. The connecting pin calls it in the middle of its own
// attempt, so this side's CompleteConnect runs before the caller's. If the caller fails later, it
// calls Disconnect here.
HRESULT STDMETHODCALLTYPE CBasePin::ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt)
{
    if (pConnector == nullptr || pmt == nullptr) {
        return E_POINTER;
    }
    ScopedLock lock(*m_pLock);
    const HRESULT allowed = CanConnectNow();
    if (FAILED(allowed)) {
        return allowed;
    }
    HRESULT copied = S_OK;
    const CMediaType type(*pmt, &copied);
    if (FAILED(copied)) {
        return copied;
    }
    HRESULT hr = CheckPeerAndType(pConnector, &type);
    if (FAILED(hr)) {
        return hr;
    }
    m_Connected = ComPtr<IPin>(pConnector);
    hr = SetMediaType(&type);
    if (SUCCEEDED(hr)) {
        hr = CompleteConnect(pConnector);
        if (SUCCEEDED(hr)) {
            return S_OK;
        }
    }
    AbandonConnection();
    return hr;
}

HRESULT STDMETHODCALLTYPE CBasePin::Disconnect()
{
    ScopedLock lock(*m_pLock);
    if (!IsStopped()) {
        return VFW_E_NOT_STOPPED;
    }
    return DisconnectLocked();
}

HRESULT CBasePin::DisconnectLocked()
{
    // The caller holds the filter lock.
    assert(m_pLock->IsHeldByCurrentThread());
    if (!IsConnected()) {
        return S_FALSE;
    }
    // Runs while the peer and the type are still set, so an override can use them. If it fails,
    // the connection stands unchanged.
    const HRESULT hr = BreakConnect();
    if (FAILED(hr)) {
        return hr;
    }
    m_Connected.Reset();
    m_mt.InitMediaType();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBasePin::ConnectedTo(IPin** pPin)
{
    if (pPin == nullptr) {
        return E_POINTER;
    }
    ScopedLock lock(*m_pLock);
    m_Connected.CopyTo(pPin);
    return IsConnected() ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT STDMETHODCALLTYPE CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* pmt)
{
    if (pmt == nullptr) {
        return E_POINTER;
    }
    ScopedLock lock(*m_pLock);
    if (!IsConnected()) {
        // A record the caller may free like any other.
        std::memset(pmt, 0, sizeof(*pmt));
        return VFW_E_NOT_CONNECTED;
    }
    // The caller receives a copy of its own, including the format block, and has to free it.
    return CopyMediaType(pmt, &m_mt);
}

HRESULT STDMETHODCALLTYPE CBasePin::QueryPinInfo(PIN_INFO* pInfo)
{
    if (pInfo == nullptr) {
        return E_POINTER;
    }
    pInfo->pFilter = m_pFilter;
    // The caller gets a reference of its own to the filter and must release it.
    if (m_pFilter != nullptr) {
        m_pFilter->AddRef();
    }
    std::wcscpy(pInfo->achName, name_);
    pInfo->dir = m_dir;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBasePin::QueryDirection(PIN_DIRECTION* pPinDir)
{
    if (pPinDir == nullptr) {
        return E_POINTER;
    }
    *pPinDir = m_dir;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBasePin::QueryId(LPWSTR* Id)
{
    if (Id == nullptr) {
        return E_POINTER;
    }
    // The id is the pin's name, and CBaseFilter::FindPin searches by it, so names should differ
    // within a filter. The count includes the terminator: "Out" needs 4 characters. The caller
    // frees the memory with CoTaskMemFree.
    const size_t lengthWithNull = std::wcslen(name_) + 1;
    TaskMemory<WCHAR> id(lengthWithNull);
    if (id.Get() == nullptr) {
        *Id = nullptr;
        return E_OUTOFMEMORY;
    }
    std::wmemcpy(id.Get(), name_, lengthWithNull);
    *Id = id.Detach();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBasePin::QueryAccept(const AM_MEDIA_TYPE* pmt)
{
    if (pmt == nullptr) {
        return E_POINTER;
    }
    HRESULT copied = S_OK;
    const CMediaType type(*pmt, &copied);
    if (FAILED(copied)) {
        return copied;
    }
    // Any answer but S_OK, errors included, becomes S_FALSE. Only a failure to copy the type is
    // returned as an error.
    return CheckMediaType(&type) == S_OK ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CBasePin::EnumMediaTypes(IEnumMediaTypes** ppEnum)
{
    if (ppEnum == nullptr) {
        return E_POINTER;
    }
    return CEnumMediaTypes::Create(this, ppEnum);
}

HRESULT STDMETHODCALLTYPE CBasePin::QueryInternalConnections(IPin** /*apPin*/, ULONG* /*nPin*/)
{
    // E_NOTIMPL tells the caller that every input pin feeds every output pin.
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CBasePin::EndOfStream()
{
    return S_OK;
}

// Only records the segment. A subclass that passes data on has to forward the call downstream
// itself.
HRESULT STDMETHODCALLTYPE CBasePin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    m_tStart = tStart;
    m_tStop = tStop;
    m_dRate = dRate;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBasePin::Notify(IBaseFilter* /*pSelf*/, Quality /*q*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CBasePin::SetSink(IQualityControl* piqc)
{
    m_pQSink = piqc;
    return S_OK;
}

// Copies the type into m_mt. An override should still call this, or ConnectionMediaType would not
// report the agreed type.
HRESULT CBasePin::SetMediaType(const CMediaType* type)
{
    return m_mt.Set(*type);
}

HRESULT CBasePin::GetMediaType(int position, CMediaType* /*type*/)
{
    // The base class offers no types. VFW_S_NO_MORE_ITEMS is a success code, so a caller that
    // tests only SUCCEEDED would take the end of the list for a type.
    return position < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
}

HRESULT CBasePin::CheckConnect(IPin* pin)
{
    PIN_DIRECTION direction;
    const HRESULT hr = pin->QueryDirection(&direction);
    if (FAILED(hr)) {
        return hr;
    }
    // The two pins must face opposite ways: input to input and output to output are refused. An
    // override should call this first, as CBaseOutputPin does.
    return direction == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::CompleteConnect(IPin* /*pin*/)
{
    return S_OK;
}

// Overrides must cope with being called when nothing was set up, because failed checks end here
// too.
HRESULT CBasePin::BreakConnect()
{
    return S_OK;
}
