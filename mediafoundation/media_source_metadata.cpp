// IMFMetadataProvider of the media source: the module's title and, for IT,
// its song message, for the presentation as a whole.
#include "module_media_source.h"
#include "module_metadata.h"

#include <mferror.h>

HRESULT STDMETHODCALLTYPE ModuleMediaSource::GetMFMetadata(IMFPresentationDescriptor* descriptor,
                                                           DWORD streamIdentifier, DWORD /*flags*/,
                                                           IMFMetadata** metadata)
{
    if (metadata == nullptr) {
        return E_POINTER;
    }
    *metadata = nullptr;
    if (descriptor == nullptr) {
        return E_INVALIDARG;
    }
    const HRESULT hr = CheckNotShutDown();
    if (FAILED(hr)) {
        return hr;
    }
    // The module's texts describe the presentation; its stream has none of its own.
    if (streamIdentifier != 0) {
        return MF_E_PROPERTY_NOT_FOUND;
    }
    return ModuleMetadata::Create(playback_.Title(), playback_.SongMessage(), metadata);
}
