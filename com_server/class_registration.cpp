/*
 * Registers or unregisters the classes of the factory table one after another. Registration first
 * finds the module's own path, which goes into each class's keys; unregistration needs only the
 * class ids.
 */
#include "class_registration.h"

#include "com_server_keys.h"
#include "dll_entry.h"
#include "factory_template.h"
#include "last_error_result.h"

#include <new>
#include <string>

namespace {

// The module's full path, however long.
HRESULT GetModulePath(HINSTANCE module, std::wstring& path)
{
    try {
        path.resize(MAX_PATH);
        for (;;) {
            // When the buffer is too small the call fills it and returns its full size, so only a
            // smaller result is a whole path. The buffer then doubles, from 260 to 520 characters
            // and so on.
            const DWORD lengthCharacters =
                GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
            if (lengthCharacters == 0) {
                return LastErrorResult();
            }
            if (lengthCharacters < path.size()) {
                // The returned length leaves out the terminator, so this trims the string to the
                // path alone.
                path.resize(lengthCharacters);
                return S_OK;
            }
            path.resize(path.size() * 2); // truncated
        }
    } catch (const std::bad_alloc&) {
        // Growing the string can throw; turning that into an HRESULT keeps the exception from
        // crossing the exported COM functions.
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

} // namespace

HRESULT RegisterComClasses(BOOL registering)
{
    const HINSTANCE module = DllModuleHandle();
    if (module == nullptr) {
        return E_UNEXPECTED; // without it we would register the host program's path
    }
    return registering ? RegisterComServers(module) : UnregisterComServers();
}
