// A block from COM's task allocator (CoTaskMemAlloc), freed when its owner
// goes away unless it was handed to a caller with Detach(); or one a callee
// handed out, taken over with Receive().
#pragma once

#include <windows.h>
#include <objbase.h>

template <class T> class TaskMemory {
public:
    TaskMemory() = default;
    // Allocates room for `count` objects of T; Get() is null when that fails.
    explicit TaskMemory(size_t count) : pointer_(static_cast<T*>(CoTaskMemAlloc(count * sizeof(T)))) {}
    ~TaskMemory() { CoTaskMemFree(pointer_); }
    TaskMemory(const TaskMemory&) = delete;
    TaskMemory& operator=(const TaskMemory&) = delete;

    T* Get() const { return pointer_; }
    // For functions that return a new block through a T**: the current block
    // is freed first.
    T** Receive()
    {
        CoTaskMemFree(pointer_);
        pointer_ = nullptr;
        return &pointer_;
    }
    T* Detach()
    {
        T* pointer = pointer_;
        pointer_ = nullptr;
        return pointer;
    }

private:
    T* pointer_ = nullptr;
};
