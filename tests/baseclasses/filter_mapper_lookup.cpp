/*
 * Asks the system's filter mapper for matching filters, reads each one's class from its moniker's
 * property bag as a string, and lets a caller search the resulting list for a class.
 */
#include "filter_mapper_lookup.h"

#include "com_ptr.h"
#include "guid_string.h"

#include <oleauto.h>
#include <strmif.h>
#include <uuids.h>

HRESULT FiltersWithPcmOutput(DWORD merit, std::vector<std::wstring>* classIds)
{
    classIds->clear();
    ComPtr<IFilterMapper2> mapper;
    HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                  mapper.ReceiveVoid());
    if (FAILED(hr)) {
        return hr;
    }
    const GUID pcm[] = {MEDIATYPE_Audio, MEDIASUBTYPE_PCM};
    ComPtr<IEnumMoniker> monikers;
    // The match is exact and needs an output pin but no input pin; the count 1 is of type pairs,
    // so the two GUIDs above make one type.
    hr = mapper->EnumMatchingFilters(monikers.Receive(), 0, TRUE, merit, FALSE, 0, nullptr, nullptr, nullptr,
                                     FALSE, TRUE, 1, pcm, nullptr, nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    ComPtr<IMoniker> moniker;
    while (monikers->Next(1, moniker.Receive(), nullptr) == S_OK) {
        ComPtr<IPropertyBag> properties;
        // An entry whose properties can't be opened is passed over, so it does not spoil the rest
        // of the list.
        if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, properties.ReceiveVoid()))) {
            continue;
        }
        VARIANT classId;
        VariantInit(&classId);
        if (SUCCEEDED(properties->Read(L"CLSID", &classId, nullptr)) && V_VT(&classId) == VT_BSTR) {
            classIds->emplace_back(V_BSTR(&classId));
        }
        // The string was copied into the list above, so the BSTR can be freed here.
        VariantClear(&classId);
    }
    return S_OK;
}

bool NamesClass(const std::vector<std::wstring>& classIds, REFCLSID classId)
{
    const GuidWideString wanted = FormatGuidWide(classId);
    for (const std::wstring& named : classIds) {
        if (_wcsicmp(named.c_str(), wanted.data()) == 0) {
            return true;
        }
    }
    return false;
}
