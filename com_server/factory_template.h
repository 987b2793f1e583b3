// The factory table: one entry for each COM class the module serves. The
// module defines `g_Templates` and `g_cTemplates`; the class factory, the
// DLL entry points and registration read them.
#pragma once

#include "unknown.h"

#include <windows.h>

// A filter's setup data, which the DirectShow base classes define and enter in
// the filter mapper; this layer only carries it.
struct AMOVIESETUP_FILTER;

// Makes one object. `outer` is the aggregating IUnknown or null. `result`
// arrives as S_OK; the function sets a failure there when it returns an
// object that must not be used (the caller destroys it), or returns null.
typedef CUnknown* (*LPFNNewCOMObject)(LPUNKNOWN outer, HRESULT* result);

// Called with TRUE when the module is loaded into a process and with FALSE
// when it is unloaded.
typedef void (*LPFNInitRoutine)(BOOL loading, const CLSID* classId);

struct CFactoryTemplate {
    LPCWSTR m_Name; // also the COM class's registered name
    const CLSID* m_ClsID;
    LPFNNewCOMObject m_lpfnNew;
    LPFNInitRoutine m_lpfnInit;                      // may be null
    const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter; // null: not a filter, no filter mapper entry

    bool IsClassID(REFCLSID classId) const { return IsEqualCLSID(*m_ClsID, classId) != FALSE; }
};

extern CFactoryTemplate g_Templates[];
extern int g_cTemplates;
