/*
 * Walks the factory table to register or unregister the module's COM classes and their filter
 * mapper entries. Registering writes the class keys first and the mapper entries second;
 * unregistering goes the other way round, so a mapper failure leaves the class keys in place. Each
 * walk stops at its first failure and nothing is rolled back.
 */
#include "register_server.h"

#include "com_initialization.h"
#include "com_ptr.h"
#include "com_server_keys.h"
#include "dll_entry.h"
#include "factory_template.h"
#include "filter_mapper_setup.h"
#include "last_error_result.h"

#include <uuids.h>

#include <new>
#include <string>

namespace {

// The module's full path, however long.
HRESULT GetModulePath(HINSTANCE module, std::wstring& path)
{
    try {
        path.resize(MAX_PATH);
        // GetModuleFileNameW returns the buffer size when it had to cut the path, so only a
        // smaller result means that it fitted. A path of 300 characters fills the first 260, the
        // buffer doubles to 520, the second call returns 300 and the string is trimmed to that.
        for (;;) {
            const DWORD lengthCharacters =
                GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
            if (lengthCharacters == 0) {
                return LastErrorResult();
            }
            if (lengthCharacters < path.size()) {
                path.resize(lengthCharacters);
                return S_OK;
            }
            path.resize(path.size() * 2); // truncated
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT RegisterComServers(HINSTANCE module)
{
    std::wstring modulePath;
    const HRESULT result = GetModulePath(module, modulePath);
    if (FAILED(result)) {
        return result;
    }
    for (int index = 0; index < g_cTemplates; ++index) {
        const HRESULT registered = RegisterComServer(g_Templates[index], modulePath.c_str());
        if (FAILED(registered)) {
            return registered;
        }
    }
    return S_OK;
}

HRESULT UnregisterComServers()
{
    for (int index = 0; index < g_cTemplates; ++index) {
        const HRESULT unregistered = UnregisterComServer(*g_Templates[index].m_ClsID);
        if (FAILED(unregistered)) {
            return unregistered;
        }
    }
    return S_OK;
}

// Lets a module without filters register without starting COM or needing a filter mapper.
bool AnyFilterSetup()
{
    for (int index = 0; index < g_cTemplates; ++index) {
        if (g_Templates[index].m_pAMovieSetup_Filter != nullptr) {
            return true;
        }
    }
    return false;
}

// The type of `mapper` picks the SetUpFilter overload, so both interfaces share this loop. Classes
// without setup data are skipped.
template <typename Mapper> HRESULT SetUpFilters(Mapper& mapper, BOOL registering)
{
    for (int index = 0; index < g_cTemplates; ++index) {
        const AMOVIESETUP_FILTER* filter = g_Templates[index].m_pAMovieSetup_Filter;
        if (filter == nullptr) {
            continue;
        }
        const HRESULT result = SetUpFilter(mapper, *filter, registering);
        if (FAILED(result)) {
            return result;
        }
    }
    return S_OK;
}

// IFilterMapper2 where there is one, else the older IFilterMapper.
HRESULT SetUpFiltersWithMapper(BOOL registering)
{
    // Declared before the mapper pointers, because locals are destroyed in reverse order and the
    // mappers must be released while COM is still initialised.
    const ComInitialization com(COINIT_APARTMENTTHREADED);
    if (FAILED(com.Result())) {
        return com.Result();
    }

    ComPtr<IFilterMapper2> mapper2;
    HRESULT result = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                      mapper2.ReceiveVoid());
    // Only a failure to create the newer mapper leads to the older one. Once it exists, its result
    // is final, and a failed setup is not tried again through IFilterMapper.
    if (SUCCEEDED(result)) {
        return SetUpFilters(*mapper2.Get(), registering);
    }

    ComPtr<IFilterMapper> mapper;
    result = CoCreateInstance(CLSID_FilterMapper, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper,
                              mapper.ReceiveVoid());
    if (FAILED(result)) {
        return result;
    }
    return SetUpFilters(*mapper.Get(), registering);
}

} // namespace

HRESULT AMovieDllRegisterServer2(BOOL registering)
{
    const HINSTANCE module = DllModuleHandle();
    if (module == nullptr) {
        return E_UNEXPECTED; // without it we would register the host program's path
    }

    // The class keys come first, so no filter is entered in the mapper when its class could not be
    // registered.
    if (registering) {
        const HRESULT registered = RegisterComServers(module);
        if (FAILED(registered)) {
            return registered;
        }
    }
    if (AnyFilterSetup()) {
        const HRESULT setUp = SetUpFiltersWithMapper(registering);
        if (FAILED(setUp)) {
            return setUp;
        }
    }
    if (!registering) {
        return UnregisterComServers();
    }
    return S_OK;
}
