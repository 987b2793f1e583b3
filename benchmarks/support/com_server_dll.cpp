/*
 * Loads an in-process COM server by path, obtains a class factory from its exported
 * DllGetClassObject and makes objects through it. The constructor either leaves a factory in place
 * or throws, which is why CreateInstance uses factory_ without a check.
 */
#include "com_server_dll.h"

#include "benchmark_failure.h"

#include <stdexcept>

ComServerDll::ComServerDll(const std::wstring& path, REFCLSID classId) : module_(LoadLibraryW(path.c_str()))
{
    if (module_ == nullptr) {
        throw std::runtime_error("the DLL cannot be loaded");
    }
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    // The step through void* keeps compilers from warning about a cast between unrelated function
    // types.
    const auto getClassObject = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
    if (getClassObject == nullptr) {
        throw std::runtime_error("the DLL has no DllGetClassObject");
    }
    const HRESULT hr = getClassObject(classId, IID_IClassFactory, factory_.ReceiveVoid());
    if (FAILED(hr)) {
        Fail("DllGetClassObject", hr);
    }
}

ComServerDll::~ComServerDll()
{
    // The factory goes first; the library stays loaded, as COM would keep it
    // until CoFreeUnusedLibraries.
    factory_.Reset();
}

void ComServerDll::CreateInstance(REFIID riid, void** object, const char* what) const
{
    // The null outer object means that no aggregation is asked for.
    const HRESULT hr = factory_->CreateInstance(nullptr, riid, object);
    if (FAILED(hr)) {
        Fail(what, hr);
    }
}
