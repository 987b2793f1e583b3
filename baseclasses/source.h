// CSource: a push source filter that owns its CSourceStream output pins.
// Pins add themselves when built and remove themselves when destroyed; any
// pin still in the list when the filter goes is deleted with it.
//
// Locking: the state lock (the filter lock, pStateLock()) guards the filter
// state and the pin list, and is every pin's base-class lock. Take it before
// any lock of a pin's own, never while holding one.
#pragma once

#include "base_filter.h"
#include "critical_section.h"

#include <vector>

class CSourceStream;

class CSource : public CBaseFilter {
public:
    CSource(LPCTSTR name, LPUNKNOWN outer, CLSID clsid);
    ~CSource() override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    // E_OUTOFMEMORY when the list cannot grow.
    HRESULT AddPin(CSourceStream* pin);
    // S_FALSE when the pin is not in the list.
    HRESULT RemovePin(CSourceStream* pin);
    // The pin's position in the list counted from 0, or -1.
    int FindPinNumber(IPin* pin);

    CriticalSection* pStateLock() { return &m_cStateLock; }

protected:
    CriticalSection m_cStateLock;

private:
    std::vector<CSourceStream*> streams_;
};
