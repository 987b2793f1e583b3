// COM initialised on the calling thread for one scope. A thread already in
// an apartment of the other kind keeps it: COM is usable there all the same,
// and it is not ours to uninitialise.
#pragma once

#include <windows.h>
#include <objbase.h>

class ComInitialization {
public:
    // `apartment`: COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED.
    explicit ComInitialization(DWORD apartment) : result_(CoInitializeEx(nullptr, apartment)) {}
    ~ComInitialization()
    {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }
    ComInitialization(const ComInitialization&) = delete;
    ComInitialization& operator=(const ComInitialization&) = delete;

    // S_OK when COM can be used on this thread, else CoInitializeEx's failure.
    HRESULT Result() const { return result_ == RPC_E_CHANGED_MODE ? S_OK : result_; }

private:
    HRESULT result_;
};
