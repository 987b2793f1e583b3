// An owned registry key handle, closed when its owner goes away.
#pragma once

#include <windows.h>

class RegistryKey {
public:
    RegistryKey() = default;
    explicit RegistryKey(HKEY key) : key_(key) {}
    ~RegistryKey() { Close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    RegistryKey(RegistryKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
    RegistryKey& operator=(RegistryKey&& other) noexcept
    {
        if (this != &other) {
            Close();
            key_ = other.key_;
            other.key_ = nullptr;
        }
        return *this;
    }

    HKEY Get() const { return key_; }
    bool IsOpen() const { return key_ != nullptr; }

    // For the Reg*Ex functions that return a key: the previous key is closed.
    HKEY* Receive()
    {
        Close();
        return &key_;
    }

    // Closes the key now and returns RegCloseKey's result (ERROR_SUCCESS when
    // there was nothing to close).
    LONG Close()
    {
        LONG result = ERROR_SUCCESS;
        if (key_ != nullptr) {
            result = RegCloseKey(key_);
            key_ = nullptr;
        }
        return result;
    }

private:
    HKEY key_ = nullptr;
};
