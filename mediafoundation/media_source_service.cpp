// IMFGetService of the media source: the metadata provider, the rate
// interfaces, and a read-only property store of the module's title, length
// and song message, as the property handler gives them for the same file.
#include "module_media_source.h"
#include "module_properties.h"
#include "module_property_store.h"
#include "shown_title.h"

#include <mfapi.h>
#include <mferror.h>

#include <new>

HRESULT STDMETHODCALLTYPE ModuleMediaSource::GetService(REFGUID service, REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    const HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    if (IsEqualGUID(service, MF_METADATA_PROVIDER_SERVICE)) {
        if (!IsEqualIID(riid, IID_IMFMetadataProvider)) {
            return E_NOINTERFACE;
        }
        return GetInterface(static_cast<IMFMetadataProvider*>(this), ppv);
    }
    if (IsEqualGUID(service, MF_PROPERTY_HANDLER_SERVICE)) {
        return CreatePropertyStore(riid, ppv);
    }
    if (IsEqualGUID(service, MF_RATE_CONTROL_SERVICE)) {
        if (IsEqualIID(riid, IID_IMFRateSupport)) {
            return GetInterface(static_cast<IMFRateSupport*>(this), ppv);
        }
        if (IsEqualIID(riid, IID_IMFRateControl)) {
            return GetInterface(static_cast<IMFRateControl*>(this), ppv);
        }
        return E_NOINTERFACE;
    }
    return MF_E_UNSUPPORTED_SERVICE;
}

HRESULT ModuleMediaSource::CreatePropertyStore(REFIID riid, void** ppv) const
{
    try {
        // What the property handler gives for the same file; the length is
        // the one the load measured (none when it measured none).
        ModuleProperties properties;
        properties.Title = ShownTitle(WithWindowsLineBreaks(playback_.Title()));
        properties.Comment = WithWindowsLineBreaks(playback_.SongMessage());
        properties.SongCount = playback_.SongCount();
        const REFERENCE_TIME durationReference = playback_.DurationReference();
        if (durationReference >= 0) {
            properties.DurationReference = static_cast<std::uint64_t>(durationReference);
        }
        return ModulePropertyStore::CreateWithProperties(properties, riid, ppv);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
