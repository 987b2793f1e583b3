// An owned Win32 event object, closed when its owner goes away.
#pragma once

#include <windows.h>

class Event {
public:
    enum class Reset { Manual, Automatic };

    // IsValid() is false when the event could not be created; GetLastError
    // then tells why.
    explicit Event(Reset reset) : handle_(CreateEvent(nullptr, reset == Reset::Manual, FALSE, nullptr)) {}
    ~Event()
    {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
        }
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    bool IsValid() const { return handle_ != nullptr; }
    HANDLE Handle() const { return handle_; }

    void Set() { SetEvent(handle_); }
    void Clear() { ResetEvent(handle_); }
    // True when the event was signalled within `timeoutMilliseconds`.
    bool Wait(DWORD timeoutMilliseconds = INFINITE)
    {
        return WaitForSingleObject(handle_, timeoutMilliseconds) == WAIT_OBJECT_0;
    }
    bool IsSet() { return Wait(0); }

private:
    HANDLE handle_;
};
