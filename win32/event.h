// An owned Win32 event object, closed when its owner goes away.
#pragma once

#include "kernel_handle.h"

#include <windows.h>

class Event {
public:
    enum class Reset { Manual, Automatic };

    // IsValid() is false when the event could not be created; GetLastError
    // then tells why.
    explicit Event(Reset reset) : handle_(CreateEvent(nullptr, reset == Reset::Manual, FALSE, nullptr)) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    bool IsValid() const { return handle_.IsValid(); }
    HANDLE Handle() const { return handle_.Get(); }

    void Set() { SetEvent(handle_.Get()); }
    void Clear() { ResetEvent(handle_.Get()); }
    // True when the event was signalled within `timeoutMilliseconds`.
    bool Wait(DWORD timeoutMilliseconds = INFINITE)
    {
        return WaitForSingleObject(handle_.Get(), timeoutMilliseconds) == WAIT_OBJECT_0;
    }
    bool IsSet() { return Wait(0); }

private:
    KernelHandle handle_;
};
