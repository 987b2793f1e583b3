// One of our COM server DLLs loaded by its path, as an application's COM
// would load it, with the class factory of one of its classes: no
// registration needed.
#pragma once

#include "com_ptr.h"

#include <windows.h>

#include <string>

class ComServerDll {
public:
    // Throws std::runtime_error when the DLL cannot be loaded or gives no
    // class factory for `classId`.
    ComServerDll(const std::wstring& path, REFCLSID classId);
    ~ComServerDll();
    ComServerDll(const ComServerDll&) = delete;
    ComServerDll& operator=(const ComServerDll&) = delete;

    // A new object of the class, as interface T; throws std::runtime_error
    // naming `what` when it cannot be made.
    template <class T> ComPtr<T> New(REFIID riid, const char* what) const
    {
        ComPtr<T> object;
        CreateInstance(riid, object.ReceiveVoid(), what);
        return object;
    }

private:
    void CreateInstance(REFIID riid, void** object, const char* what) const;

    HMODULE module_ = nullptr;
    ComPtr<IClassFactory> factory_;
};
