// Setup data: how a filter describes itself to DirectShow's filter mapper
// when it is registered. Field names and order are DirectShow's; the pin
// name is constant here so that a filter's setup data can be constant too.
#pragma once

#include <windows.h>
#include <strmif.h>

// Major type and subtype of one media type a pin can carry.
typedef REGPINTYPES AMOVIESETUP_MEDIATYPE;

// The fields of REGFILTERPINS.
struct AMOVIESETUP_PIN {
    const WCHAR* strName;
    BOOL bRendered;
    BOOL bOutput;
    BOOL bZero;
    BOOL bMany;
    const CLSID* clsConnectsToFilter; // null: CLSID_NULL
    const WCHAR* strConnectsToPin;    // may be null
    UINT nMediaTypes;
    const AMOVIESETUP_MEDIATYPE* lpMediaType;
};

struct AMOVIESETUP_FILTER {
    const CLSID* clsID;
    const WCHAR* strName;
    DWORD dwMerit;
    UINT nPins;
    const AMOVIESETUP_PIN* lpPin;
};
