#include "object_creation.h"

#include "byte_stream_contents.h"
#include "module_media_source.h"

#include <mfapi.h>
#include <mferror.h>

#include <cstdint>
#include <new>
#include <vector>

ObjectCreation::ObjectCreation()
    : ForwardingUnknown(TEXT("Module source creation"), nullptr), workCallback_(*this)
{
}

HRESULT ObjectCreation::Create(IMFByteStream* stream, std::optional<std::int32_t> song,
                               IMFAsyncCallback* callback, IUnknown* state, ComPtr<ObjectCreation>& creation)
{
    try {
        ComPtr<ObjectCreation> created(new ObjectCreation());
        created->stream_ = ComPtr<IMFByteStream>(stream);
        created->song_ = song;
        const HRESULT hr =
            MFCreateAsyncResult(created->Identity(), callback, state, created->result_.Receive());
        if (FAILED(hr)) {
            return hr;
        }
        creation = std::move(created);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ObjectCreation::Begin()
{
    // Reading the stream and measuring the module may take long: the queue
    // for long work, not the one every stream's samples wait in.
    const HRESULT hr = MFPutWorkItem(MFASYNC_CALLBACK_QUEUE_LONG_FUNCTION, &workCallback_, nullptr);
    if (FAILED(hr)) {
        // The work will not run to let go of the result, which holds us.
        result_.Reset();
        stream_.Reset();
    }
    return hr;
}

HRESULT ObjectCreation::TakeSource(IUnknown** source)
{
    ScopedLock lock(lock_);
    if (!source_) {
        return E_UNEXPECTED;
    }
    *source = source_.Detach();
    return S_OK;
}

void ObjectCreation::Work(IMFAsyncResult* /*result*/)
{
    HRESULT hr = S_OK;
    ComPtr<IMFMediaSource> source;
    try {
        std::vector<std::uint8_t> module;
        hr = ReadByteStreamContents(stream_.Get(), kMostModuleBytes, cancelled_, module);
        if (SUCCEEDED(hr) && !cancelled_.load()) {
            hr = ModuleMediaSource::Create(module, song_, source.Receive());
        }
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr) && cancelled_.load()) {
        hr = MF_E_OPERATION_CANCELLED;
    }
    if (FAILED(hr) && source) {
        // Ignored on purpose: a source nobody will see has nobody to tell.
        source->Shutdown();
        source.Reset();
    }
    {
        ScopedLock lock(lock_);
        source_ = std::move(source);
    }
    stream_.Reset();
    // The result holds this object: letting it go here breaks that cycle.
    ComPtr<IMFAsyncResult> result = std::move(result_);
    result->SetStatus(hr);
    // Ignored on purpose: a callback that cannot be reached has nobody to tell.
    MFInvokeCallback(result.Get());
}
