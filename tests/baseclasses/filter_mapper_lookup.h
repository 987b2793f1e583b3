// The filter mapper asked as a graph asks it, for the tests of registration.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The classes of the filters the mapper offers for an Audio/PCM output pin
// at `merit` or above, as registry strings ("{...}"), in `classIds`. The
// mapper's failure is the result; `classIds` is then empty.
HRESULT FiltersWithPcmOutput(DWORD merit, std::vector<std::wstring>* classIds);

// True when `classIds` names `classId` (registry strings may come in any case).
bool NamesClass(const std::vector<std::wstring>& classIds, REFCLSID classId);
