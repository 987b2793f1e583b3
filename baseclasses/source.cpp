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
    while (!m_streams.empty()) {
        delete m_streams.back();
    }
}

int CSource::GetPinCount()
{
    ScopedLock lock(m_cStateLock);
    return static_cast<int>(m_streams.size());
}

CBasePin* CSource::GetPin(int n)
{
    ScopedLock lock(m_cStateLock);
    if (n < 0 || n >= static_cast<int>(m_streams.size())) {
        return nullptr;
    }
    return m_streams[static_cast<size_t>(n)];
}

HRESULT CSource::AddPin(CSourceStream* pin)
{
    ScopedLock lock(m_cStateLock);
    try {
        m_streams.push_back(pin);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    IncrementPinVersion();
    return S_OK;
}

HRESULT CSource::RemovePin(CSourceStream* pin)
{
    ScopedLock lock(m_cStateLock);
    const auto found = std::find(m_streams.begin(), m_streams.end(), pin);
    if (found == m_streams.end()) {
        return S_FALSE;
    }
    m_streams.erase(found);
    IncrementPinVersion();
    return S_OK;
}

int CSource::FindPinNumber(IPin* pin)
{
    ScopedLock lock(m_cStateLock);
    for (size_t n = 0; n < m_streams.size(); ++n) {
        if (static_cast<IPin*>(m_streams[n]) == pin) {
            return static_cast<int>(n);
        }
    }
    return -1;
}
