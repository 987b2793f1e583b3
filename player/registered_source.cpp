#include "registered_source.h"

#include "com_ptr.h"
#include "file_names.h"
#include "find_pin.h"
#include "registry_entries.h"
#include "registry_key.h"

#include <new>
#include <string>

namespace {

std::string AnsiFromWide(const std::wstring& text)
{
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) {
        return std::string();
    }
    std::string ansi(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &ansi[0], bytes, nullptr, nullptr);
    ansi.resize(static_cast<std::size_t>(bytes) - 1);
    return ansi;
}

// The graph names a source filter after its file; filter names are limited
// to MAX_FILTER_NAME characters, terminator included.
std::wstring FilterNameFor(const std::wstring& path)
{
    std::wstring name = FileNameOf(path);
    if (name.size() >= MAX_FILTER_NAME) {
        name.resize(MAX_FILTER_NAME - 1);
    }
    return name;
}

} // namespace

HRESULT FindRegisteredSourceFilter(const std::wstring& extension, CLSID* sourceClsid)
{
    if (sourceClsid == nullptr) {
        return E_POINTER;
    }
    *sourceClsid = CLSID_NULL;
    if (extension.empty()) {
        return S_FALSE;
    }
    try {
        // The entries are ANSI; an extension the code page cannot spell has none.
        const std::string keyPath =
            std::string(registry_entries::kMediaTypeExtensionsKey) + "\\" + AnsiFromWide(extension);
        RegistryKey key;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) !=
            ERROR_SUCCESS) {
            return S_FALSE;
        }
        char text[64] = {};
        DWORD textBytes = sizeof(text);
        const LONG status = RegGetValueA(key.Get(), nullptr, registry_entries::kSourceFilterValue,
                                         RRF_RT_REG_SZ, nullptr, text, &textBytes);
        if (status == ERROR_FILE_NOT_FOUND) {
            return S_FALSE;
        }
        if (status != ERROR_SUCCESS) {
            return REGDB_E_INVALIDVALUE;
        }
        wchar_t wideText[64] = {};
        if (MultiByteToWideChar(CP_ACP, 0, text, -1, wideText, 64) == 0) {
            return REGDB_E_INVALIDVALUE;
        }
        CLSID found = CLSID_NULL;
        if (FAILED(CLSIDFromString(wideText, &found))) {
            return REGDB_E_INVALIDVALUE;
        }
        *sourceClsid = found;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT AddRegisteredSourceFilter(IGraphBuilder* graph, const std::wstring& path, IBaseFilter** source)
{
    if (graph == nullptr || source == nullptr) {
        return E_POINTER;
    }
    *source = nullptr;
    try {
        CLSID sourceClsid = CLSID_NULL;
        HRESULT hr = FindRegisteredSourceFilter(FileExtensionOf(path), &sourceClsid);
        if (hr != S_OK) {
            return hr;
        }

        ComPtr<IBaseFilter> filter;
        hr = CoCreateInstance(sourceClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              filter.ReceiveVoid());
        if (FAILED(hr)) {
            return hr;
        }

        ComPtr<IFileSourceFilter> fileSource;
        hr = filter.As(&fileSource);
        if (FAILED(hr)) {
            return hr;
        }
        hr = fileSource->Load(path.c_str(), nullptr);
        if (FAILED(hr)) {
            return hr;
        }

        hr = graph->AddFilter(filter.Get(), FilterNameFor(path).c_str());
        if (FAILED(hr)) {
            return hr;
        }
        *source = filter.Detach();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT RenderRegisteredSource(IGraphBuilder* graph, const std::wstring& path, IBaseFilter** source)
{
    if (graph == nullptr || source == nullptr) {
        return E_POINTER;
    }
    *source = nullptr;
    ComPtr<IBaseFilter> filter;
    HRESULT hr = AddRegisteredSourceFilter(graph, path, filter.Receive());
    if (hr != S_OK) {
        return hr;
    }
    const ComPtr<IPin> output = FindPinByDirection(filter.Get(), PINDIR_OUTPUT);
    hr = output ? graph->Render(output.Get()) : VFW_E_NOT_FOUND;
    if (FAILED(hr)) {
        // Leave the graph as it was; the failure is what the caller needs to know.
        graph->RemoveFilter(filter.Get());
        return hr;
    }
    *source = filter.Detach();
    return S_OK;
}
