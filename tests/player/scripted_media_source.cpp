/*
 * Builds a Media Foundation source whose behaviour is set by a script, so that a client can be
 * tested against stalls and missing answers. Source and stream each own an event queue, and what
 * they have to tell travels through these. Initialize makes the descriptor and the stream; Start
 * then hands the stream to the client through the source's queue and reports the start on both.
 * From there the client pulls: a RequestSample puts one sample on the stream's queue until the
 * script's count is used up. Shutdown closes both queues.
 */
#include "scripted_media_source.h"

#include "com_ptr.h"
#include "queued_event_generator.h"
#include "time_base.h"

#include <mfapi.h>
#include <mferror.h>

#include <atomic>
#include <mutex>

namespace {

constexpr UINT32 kSampleRate = 44100;
constexpr UINT32 kChannels = 2;
// Two channels of two bytes make 4 bytes a frame, so a sample of 4096 frames takes 16384 bytes and
// lasts about 93 ms.
constexpr UINT32 kFrameBytes = kChannels * 2;
constexpr LONGLONG kFramesPerSample = 4096;

class ScriptedSource;

// Both objects: an event generator over a queue of their own, counted, that
// answers for IUnknown, IMFMediaEventGenerator and `Interface`.
template <class Interface> class ScriptedObject : public QueuedEventGenerator<Interface> {
public:
    // The same pointer serves all three interfaces, since each is a base of the next; this keeps
    // the object's COM identity.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMFMediaEventGenerator) ||
            IsEqualIID(riid, interfaceId_)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    explicit ScriptedObject(const IID& interfaceId) : interfaceId_(interfaceId) { this->CreateEventQueue(); }
    virtual ~ScriptedObject() = default;

private:
    // Held by reference, so the constructor must be given an identifier that outlives the object,
    // such as the IID_ constants used here.
    const IID& interfaceId_;
    // Starts at one: whoever calls new owns that reference and must not add another for it.
    std::atomic<ULONG> references_{1};
};

class ScriptedStream : public ScriptedObject<IMFMediaStream> {
public:
    ScriptedStream(IMFMediaSource* source, IMFStreamDescriptor* descriptor,
                   const ScriptedSourceScript& script)
        : ScriptedObject(IID_IMFMediaStream), source_(source), descriptor_(descriptor), script_(script)
    {
    }

    // The source outlives its stream in these tests: it is not referenced back.
    HRESULT STDMETHODCALLTYPE GetMediaSource(IMFMediaSource** source) override
    {
        source_->AddRef();
        *source = source_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamDescriptor(IMFStreamDescriptor** descriptor) override
    {
        descriptor_.CopyTo(descriptor);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RequestSample(IUnknown* token) override
    {
        // Held to the end, so that the count, the sample times and the order of the queued events
        // agree when requests come from several threads.
        std::lock_guard<std::mutex> lock(mutex_);
        // With samplesDelivered at 3, requests finding delivered_ at 0, 1 and 2 are answered and
        // the fourth is not. A limit of 0 stalls at once, and a negative one skips the check.
        if (script_.samplesDelivered >= 0 && delivered_ >= script_.samplesDelivered) {
            return S_OK; // stalled: the request is taken and never answered
        }
        const DWORD bytes = static_cast<DWORD>(kFramesPerSample * kFrameBytes);
        ComPtr<IMFMediaBuffer> buffer;
        ComPtr<IMFSample> sample;
        HRESULT hr = MFCreateMemoryBuffer(bytes, buffer.Receive());
        BYTE* data = nullptr;
        if (SUCCEEDED(hr)) {
            hr = buffer->Lock(&data, nullptr, nullptr);
        }
        if (SUCCEEDED(hr)) {
            ZeroMemory(data, bytes);
            buffer->Unlock();
            // A new buffer has a current length of 0; without this the sample would count as
            // empty.
            hr = buffer->SetCurrentLength(bytes);
        }
        if (SUCCEEDED(hr)) {
            hr = MFCreateSample(sample.Receive());
        }
        if (SUCCEEDED(hr)) {
            hr = sample->AddBuffer(buffer.Get());
        }
        const LONGLONG sampleReference = time_base::SamplesToReference(kFramesPerSample, kSampleRate);
        if (SUCCEEDED(hr)) {
            // Times are multiples of the one rounded duration, so each sample begins exactly where
            // the one before it ends.
            hr = sample->SetSampleTime(delivered_ * sampleReference);
        }
        if (SUCCEEDED(hr)) {
            hr = sample->SetSampleDuration(sampleReference);
        }
        // The token lets the client match the sample to its request; a request without one gets a
        // sample without the attribute.
        if (SUCCEEDED(hr) && token != nullptr) {
            hr = sample->SetUnknown(MFSampleExtension_Token, token);
        }
        if (FAILED(hr)) {
            return hr;
        }
        // Reached when the sample is complete: a failure while building it leaves the count, and
        // so the next sample's time, unchanged.
        ++delivered_;
        return Events()->QueueEventParamUnk(MEMediaSample, GUID_NULL, S_OK, sample.Get());
    }

    void Shutdown() { ShutdownEventQueue(); }

private:
    IMFMediaSource* source_;
    ComPtr<IMFStreamDescriptor> descriptor_;
    ScriptedSourceScript script_;
    std::mutex mutex_;
    // Neither Start nor Stop resets this, so the script's limit holds across restarts.
    std::int64_t delivered_ = 0;
};

class ScriptedSource : public ScriptedObject<IMFMediaSource> {
public:
    explicit ScriptedSource(const ScriptedSourceScript& script)
        : ScriptedObject(IID_IMFMediaSource), script_(script)
    {
    }

    // Must succeed before the source is used: the methods below rely on descriptor_ and stream_
    // being set. After the first failure the remaining steps are skipped and its code is returned.
    HRESULT Initialize()
    {
        WAVEFORMATEX wave = {};
        wave.wFormatTag = WAVE_FORMAT_PCM;
        wave.nChannels = kChannels;
        wave.nSamplesPerSec = kSampleRate;
        wave.wBitsPerSample = 16;
        wave.nBlockAlign = kFrameBytes;
        wave.nAvgBytesPerSec = kSampleRate * kFrameBytes;
        ComPtr<IMFMediaType> type;
        HRESULT hr = MFCreateMediaType(type.Receive());
        if (SUCCEEDED(hr)) {
            hr = MFInitMediaTypeFromWaveFormatEx(type.Get(), &wave, sizeof(wave));
        }
        ComPtr<IMFStreamDescriptor> stream;
        IMFMediaType* types[] = {type.Get()};
        if (SUCCEEDED(hr)) {
            hr = MFCreateStreamDescriptor(0, 1, types, stream.Receive());
        }
        ComPtr<IMFMediaTypeHandler> handler;
        if (SUCCEEDED(hr)) {
            hr = stream->GetMediaTypeHandler(handler.Receive());
        }
        if (SUCCEEDED(hr)) {
            // Listing a type in the descriptor does not make it the current one, which clients ask
            // the handler for.
            hr = handler->SetCurrentMediaType(type.Get());
        }
        IMFStreamDescriptor* streams[] = {stream.Get()};
        if (SUCCEEDED(hr)) {
            hr = MFCreatePresentationDescriptor(1, streams, descriptor_.Receive());
        }
        if (SUCCEEDED(hr)) {
            hr = descriptor_->SelectStream(0);
        }
        // Zero leaves the attribute out altogether, so a client finds no duration instead of a
        // duration of zero.
        if (SUCCEEDED(hr) && script_.durationReference != 0) {
            hr = descriptor_->SetUINT64(MF_PD_DURATION, script_.durationReference);
        }
        if (SUCCEEDED(hr)) {
            // Attach takes over the reference the stream was born with.
            stream_.Attach(new ScriptedStream(this, stream.Get(), script_));
        }
        return hr;
    }

    HRESULT STDMETHODCALLTYPE GetCharacteristics(DWORD* characteristics) override
    {
        *characteristics = MFMEDIASOURCE_CAN_PAUSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreatePresentationDescriptor(IMFPresentationDescriptor** descriptor) override
    {
        // The caller gets a copy, so streams it selects or deselects there do not change the
        // source's own descriptor.
        return descriptor_->Clone(descriptor);
    }
    // The requested position and descriptor are ignored: a start is reported at time 0. The stream
    // event comes first because it carries the pointer through which the client gets at the
    // stream; a repeated start announces the same stream as updated, not new.
    HRESULT STDMETHODCALLTYPE Start(IMFPresentationDescriptor*, const GUID*, const PROPVARIANT*) override
    {
        if (!script_.starts) {
            return S_OK;
        }
        PROPVARIANT start;
        PropVariantInit(&start);
        start.vt = VT_I8;
        start.hVal.QuadPart = 0;
        HRESULT hr = Events()->QueueEventParamUnk(started_ ? MEUpdatedStream : MENewStream, GUID_NULL, S_OK,
                                                  static_cast<IMFMediaStream*>(stream_.Get()));
        started_ = true;
        if (SUCCEEDED(hr)) {
            hr = stream_->QueueEvent(MEStreamStarted, GUID_NULL, S_OK, &start);
        }
        if (SUCCEEDED(hr)) {
            hr = Events()->QueueEventParamVar(MESourceStarted, GUID_NULL, S_OK, &start);
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Stop() override
    {
        stream_->QueueEvent(MEStreamStopped, GUID_NULL, S_OK, nullptr);
        return Events()->QueueEventParamVar(MESourceStopped, GUID_NULL, S_OK, nullptr);
    }
    HRESULT STDMETHODCALLTYPE Pause() override
    {
        stream_->QueueEvent(MEStreamPaused, GUID_NULL, S_OK, nullptr);
        return Events()->QueueEventParamVar(MESourcePaused, GUID_NULL, S_OK, nullptr);
    }
    HRESULT STDMETHODCALLTYPE Shutdown() override
    {
        stream_->Shutdown();
        ShutdownEventQueue();
        return S_OK;
    }

private:
    ScriptedSourceScript script_;
    ComPtr<IMFPresentationDescriptor> descriptor_;
    ComPtr<ScriptedStream> stream_;
    bool started_ = false;
};

} // namespace

IMFMediaSource* CreateScriptedMediaSource(const ScriptedSourceScript& script)
{
    ScriptedSource* source = new ScriptedSource(script);
    if (FAILED(source->Initialize())) {
        // Drops the sole reference, which deletes the source along with whatever Initialize had
        // made.
        source->Release();
        return nullptr;
    }
    return source;
}
