/*
 * Keeps the filter's list of output pins under the state lock. Pins enter through AddPin and leave
 * through RemovePin, which the pin's destructor calls, so deleting a pin also shortens the list.
 * Positions count from 0 and move down when an earlier pin leaves.
 */
#include "source.h"

#include "source_stream.h"

#include <algorithm>
#include <new>

CSource::CSource(LPCTSTR name, LPUNKNOWN outer, CLSID clsid) : CBaseFilter(name, outer, &m_cStateLock, clsid)
{
}

CSource::~CSource()
{
    // Each pin takes itself out of the list as it is deleted.
    while (!streams_.empty()) {
        delete streams_.back();
    }
}

int CSource::GetPinCount()
{
    ScopedLock lock(m_cStateLock);
    return static_cast<int>(streams_.size());
}

CBasePin* CSource::GetPin(int n)
{
    ScopedLock lock(m_cStateLock);
    // An index out of range gives null, which also covers a list that has shrunk since GetPinCount
    // was called.
    if (n < 0 || n >= static_cast<int>(streams_.size())) {
        return nullptr;
    }
    return streams_[static_cast<size_t>(n)];
}

HRESULT CSource::AddPin(CSourceStream* pin)
{
    ScopedLock lock(m_cStateLock);
    try {
        streams_.push_back(pin);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // Reached only when the list has really changed; a failed add leaves the version alone.
    IncrementPinVersion();
    return S_OK;
}

HRESULT CSource::RemovePin(CSourceStream* pin)
{
    ScopedLock lock(m_cStateLock);
    const auto found = std::find(streams_.begin(), streams_.end(), pin);
    if (found == streams_.end()) {
        return S_FALSE;
    }
    streams_.erase(found);
    IncrementPinVersion();
    return S_OK;
}

int CSource::FindPinNumber(IPin* pin)
{
    ScopedLock lock(m_cStateLock);
    for (size_t n = 0; n < streams_.size(); ++n) {
        // Compares addresses only, so a pin of another filter simply isn't found.
        if (static_cast<IPin*>(streams_[n]) == pin) {
            return static_cast<int>(n);
        }
    }
    return -1;
}
