// An owned COM interface reference: released when its owner goes away or is
// given another one. Copies add a reference, moves hand the reference over.
#pragma once

#include <windows.h>
#include <unknwn.h>

template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a reference of its own to `pointer` (which may be null).
    explicit ComPtr(T* pointer) : pointer_(pointer) { AddReference(); }
    ~ComPtr() { Reset(); }

    ComPtr(const ComPtr& other) : pointer_(other.pointer_) { AddReference(); }
    ComPtr& operator=(const ComPtr& other)
    {
        if (pointer_ != other.pointer_) {
            ComPtr copy(other);
            Swap(copy);
        }
        return *this;
    }
    ComPtr(ComPtr&& other) noexcept : pointer_(other.pointer_) { other.pointer_ = nullptr; }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            pointer_ = other.pointer_;
            other.pointer_ = nullptr;
        }
        return *this;
    }
    ComPtr& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    T* Get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

    // For functions that return a new reference through a T**: the current
    // reference is released first.
    T** Receive()
    {
        Reset();
        return &pointer_;
    }
    // The same for QueryInterface-style void** outputs.
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

    // Adopts a reference the caller already owns.
    void Attach(T* pointer)
    {
        Reset();
        pointer_ = pointer;
    }
    // Gives up the reference without releasing it: the caller owns it now.
    T* Detach()
    {
        T* pointer = pointer_;
        pointer_ = nullptr;
        return pointer;
    }
    // Hands a new reference to an output pointer (written null when empty).
    void CopyTo(T** out) const
    {
        *out = pointer_;
        if (pointer_ != nullptr) {
            pointer_->AddRef();
        }
    }

    void Reset()
    {
        T* pointer = pointer_;
        pointer_ = nullptr;
        if (pointer != nullptr) {
            pointer->Release();
        }
    }

    // QueryInterface for another interface of the same object. U needs a
    // __uuidof; for the few MinGW-w64 lacks (IMediaEvent, for one) call
    // QueryInterface with the IID and ReceiveVoid() instead.
    template <class U> HRESULT As(ComPtr<U>* out) const
    {
        if (pointer_ == nullptr) {
            out->Reset();
            return E_POINTER;
        }
        return pointer_->QueryInterface(__uuidof(U), out->ReceiveVoid());
    }

    void Swap(ComPtr& other) noexcept
    {
        T* pointer = pointer_;
        pointer_ = other.pointer_;
        other.pointer_ = pointer;
    }

private:
    void AddReference()
    {
        if (pointer_ != nullptr) {
            pointer_->AddRef();
        }
    }

    T* pointer_ = nullptr;
};
