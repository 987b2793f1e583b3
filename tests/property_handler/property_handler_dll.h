// tralmo_props.dll of this build, loaded into the test program as a shell
// loads it: its class object from DllGetClassObject, and stores made by it
// and initialised over a stream of Wine's own.
#pragma once

#include "com_ptr.h"

#include <windows.h>
#include <propsys.h>

#include <cstdint>
#include <string>
#include <vector>

// The DLL's Windows path.
std::wstring PropertyHandlerDllPath();

// The DLL, loaded for the test program's lifetime, and its entry points.
class PropertyHandlerDll {
public:
    PropertyHandlerDll();
    ~PropertyHandlerDll();
    PropertyHandlerDll(const PropertyHandlerDll&) = delete;
    PropertyHandlerDll& operator=(const PropertyHandlerDll&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    // A new handler object through the DLL's class factory, as `riid`.
    HRESULT CreateHandler(REFIID riid, void** ppv) const;
    HRESULT CanUnloadNow() const;

private:
    HMODULE module_ = nullptr;
};

// A read-only stream over the file at `path`, made by the shell's own
// SHCreateStreamOnFileEx, as the indexer hands handlers one.
ComPtr<IStream> FileStream(const std::string& path);
// A stream over `bytes` in memory (SHCreateMemStream).
ComPtr<IStream> MemoryStream(const std::vector<std::uint8_t>& bytes);

// What a store holds, read through its interface: every key GetAt gives, in
// order, with GetValue's variant for each (strings copied out).
struct StoreValue {
    VARTYPE type = VT_EMPTY;
    std::wstring text;        // VT_LPWSTR
    std::uint64_t number = 0; // VT_UI8
};
struct StoreEntry {
    PROPERTYKEY key;
    StoreValue value;
};
std::vector<StoreEntry> ReadStore(IPropertyStore* store);
StoreValue ValueOf(IPropertyStore* store, REFPROPERTYKEY key);
