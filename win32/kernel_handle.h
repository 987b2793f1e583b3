// An owned Win32 kernel object handle (a file, a thread, an event, a pipe's
// end), closed when its owner goes away. Win32 has two "no handle" values,
// null and INVALID_HANDLE_VALUE, depending on the function: both count as
// empty.
#pragma once

#include <windows.h>

class KernelHandle {
public:
    KernelHandle() = default;
    explicit KernelHandle(HANDLE handle) : handle_(handle) {}
    ~KernelHandle() { Close(); }
    KernelHandle(const KernelHandle&) = delete;
    KernelHandle& operator=(const KernelHandle&) = delete;

    HANDLE Get() const { return handle_; }
    bool IsValid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

    // For functions that return a handle through a HANDLE*: the current
    // handle is closed first.
    HANDLE* Receive()
    {
        Close();
        return &handle_;
    }
    // Closes the current handle and adopts `handle`.
    void Reset(HANDLE handle)
    {
        Close();
        handle_ = handle;
    }

    // Closes the handle now; CloseHandle's result (TRUE when there was nothing
    // to close). The owner is empty afterwards either way.
    BOOL Close()
    {
        const HANDLE handle = handle_;
        handle_ = nullptr;
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
            return TRUE;
        }
        return CloseHandle(handle);
    }

private:
    HANDLE handle_ = nullptr;
};
