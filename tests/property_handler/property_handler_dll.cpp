/*
 * Loads the build's property handler DLL by path and calls its exports directly, so tests need no
 * registration, and turns streams and property stores into forms they can use and compare. A
 * handler from CreateHandler is given a stream from FileStream or MemoryStream, and ReadStore then
 * copies its store out through ValueOf. The stream and store helpers report a failure through
 * EXPECT and carry on. Handlers must be released before their PropertyHandlerDll is destroyed,
 * since that frees the code they run.
 */
#include "property_handler_dll.h"

#include "program_run.h"
#include "property_handler_clsid.h"

#include <gtest/gtest.h>

#include <shlwapi.h>

std::wstring PropertyHandlerDllPath()
{
    return WindowsPathOfBuildFile(TRALMO_PROPS_DLL_UNIX_PATH);
}

PropertyHandlerDll::PropertyHandlerDll() : module_(LoadLibraryW(PropertyHandlerDllPath().c_str())) {}

PropertyHandlerDll::~PropertyHandlerDll()
{
    if (module_ != nullptr) {
        FreeLibrary(module_);
    }
}

// On success the caller owns the reference in ppv; the factory is released on return.
HRESULT PropertyHandlerDll::CreateHandler(REFIID riid, void** ppv) const
{
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    const auto getClassObject = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
    if (getClassObject == nullptr) {
        return E_FAIL;
    }
    ComPtr<IClassFactory> factory;
    const HRESULT hr = getClassObject(CLSID_ModulePropertyHandler, IID_IClassFactory,
                                      reinterpret_cast<void**>(factory.Receive()));
    if (FAILED(hr)) {
        return hr;
    }
    return factory->CreateInstance(nullptr, riid, ppv);
}

HRESULT PropertyHandlerDll::CanUnloadNow() const
{
    using CanUnload = HRESULT(STDAPICALLTYPE*)();
    const auto canUnload =
        reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(module_, "DllCanUnloadNow")));
    // E_FAIL stands for a missing export, distinct from the S_OK and S_FALSE the export itself
    // answers with.
    return canUnload != nullptr ? canUnload() : E_FAIL;
}

ComPtr<IStream> FileStream(const std::string& path)
{
    ComPtr<IStream> stream;
    const HRESULT hr = SHCreateStreamOnFileEx(WideFromAnsi(path).c_str(), STGM_READ | STGM_SHARE_DENY_WRITE,
                                              FILE_ATTRIBUTE_NORMAL, FALSE, nullptr, stream.Receive());
    EXPECT_EQ(hr, S_OK) << path;
    return stream;
}

ComPtr<IStream> MemoryStream(const std::vector<std::uint8_t>& bytes)
{
    ComPtr<IStream> stream;
    // Attach takes over the one reference the new stream comes with. The stream has its own copy
    // of the bytes, so the vector may go first.
    stream.Attach(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    EXPECT_TRUE(stream);
    return stream;
}

// Fills text only for VT_LPWSTR and number only for VT_UI8; for other types just the type is
// recorded.
StoreValue ValueOf(IPropertyStore* store, REFPROPERTYKEY key)
{
    StoreValue value;
    PROPVARIANT variant;
    PropVariantInit(&variant);
    EXPECT_EQ(store->GetValue(key, &variant), S_OK);
    value.type = variant.vt;
    if (variant.vt == VT_LPWSTR && variant.pwszVal != nullptr) {
        value.text = variant.pwszVal;
    } else if (variant.vt == VT_UI8) {
        value.number = variant.uhVal.QuadPart;
    }
    // Frees the variant's string, so it has to follow the copy into value.text.
    PropVariantClear(&variant);
    return value;
}

std::vector<StoreEntry> ReadStore(IPropertyStore* store)
{
    std::vector<StoreEntry> entries;
    DWORD count = 0;
    EXPECT_EQ(store->GetCount(&count), S_OK);
    for (DWORD i = 0; i < count; ++i) {
        StoreEntry entry = {};
        EXPECT_EQ(store->GetAt(i, &entry.key), S_OK);
        entry.value = ValueOf(store, entry.key);
        entries.push_back(entry);
    }
    // One past the last index must be refused: with three entries 0 to 2 are valid and 3 is not,
    // and an empty store refuses even 0.
    PROPERTYKEY pastTheEnd = {};
    EXPECT_EQ(store->GetAt(count, &pastTheEnd), E_INVALIDARG);
    return entries;
}
