// A failed Win32 call as an HRESULT.
#pragma once

#include <windows.h>

// HRESULT_FROM_WIN32 of the thread's last error; never a success, even when
// the failed call left no error behind or a later success cleared it.
inline HRESULT LastErrorResult()
{
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}
