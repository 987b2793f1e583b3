/*
 * Sits between a media session and its quality manager to learn how far the audio handed to the
 * renderer reaches. The session gets the watch by class identifier, through a factory registered
 * just around the session's creation. From then on each notification passes through the watch to
 * the standard manager, or is answered with S_OK when there is none. Only input to output nodes is
 * recorded, in atomics that other threads can read while the session runs.
 */
#include "renderer_sample_watch.h"

#include <mfapi.h>

#include <algorithm>
#include <new>

namespace {

// {0B664D41-6F12-4448-A0EF-186B498C2267}: the watch's class, offered by this
// process alone and only while a session is being made.
constexpr CLSID kRendererSampleWatchClass = {
    0x0b664d41, 0x6f12, 0x4448, {0xa0, 0xef, 0x18, 0x6b, 0x49, 0x8c, 0x22, 0x67}};

// {1E83D482-1F1C-4571-8405-88F4B2181F73}: a session's quality manager, by
// class identifier (MinGW-w64's headers lack it).
constexpr GUID kSessionQualityManagerAttribute = {
    0x1e83d482, 0x1f1c, 0x4571, {0x84, 0x05, 0x88, 0xf4, 0xb2, 0x18, 0x1f, 0x73}};

// Hands out the one watch. It lives on the stack of the call that registers
// it and is revoked before it goes, so its count is not kept.
class WatchFactory : public IClassFactory {
public:
    // Takes no reference, so the watch must outlive the registration.
    explicit WatchFactory(RendererSampleWatch* watch) : watch_(watch) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        // Makes no new object: every request gets the same watch, with the reference its
        // QueryInterface adds. That is how the caller and the session come to share one set of
        // records.
        return outer != nullptr ? CLASS_E_NOAGGREGATION : watch_->QueryInterface(riid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    RendererSampleWatch* watch_;
};

// A null node, or one whose type can't be read, counts as no output node, so its samples are not
// recorded.
bool IsOutputNode(IMFTopologyNode* node)
{
    MF_TOPOLOGY_TYPE type = MF_TOPOLOGY_MAX;
    return node != nullptr && SUCCEEDED(node->GetNodeType(&type)) && type == MF_TOPOLOGY_OUTPUT_NODE;
}

} // namespace

RendererSampleWatch* RendererSampleWatch::Create(IMFQualityManager* standard)
{
    return new RendererSampleWatch(standard);
}

// Holds its own reference to the standard manager until the destructor; null is allowed and means
// nothing is forwarded.
RendererSampleWatch::RendererSampleWatch(IMFQualityManager* standard) : standard_(standard)
{
    if (standard_ != nullptr) {
        standard_->AddRef();
    }
}

RendererSampleWatch::~RendererSampleWatch()
{
    if (standard_ != nullptr) {
        standard_->Release();
    }
}

HRESULT STDMETHODCALLTYPE RendererSampleWatch::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMFQualityManager)) {
        *object = static_cast<IMFQualityManager*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE RendererSampleWatch::AddRef()
{
    return ++references_;
}

ULONG STDMETHODCALLTYPE RendererSampleWatch::Release()
{
    // The count is kept in a local because the member is gone once the object has deleted itself.
    const ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT STDMETHODCALLTYPE RendererSampleWatch::NotifyTopology(IMFTopology* topology)
{
    return standard_ != nullptr ? standard_->NotifyTopology(topology) : S_OK;
}

HRESULT STDMETHODCALLTYPE RendererSampleWatch::NotifyPresentationClock(IMFPresentationClock* clock)
{
    return standard_ != nullptr ? standard_->NotifyPresentationClock(clock) : S_OK;
}

HRESULT STDMETHODCALLTYPE RendererSampleWatch::NotifyProcessInput(IMFTopologyNode* node, LONG inputIndex,
                                                                  IMFSample* sample)
{
    if (IsOutputNode(node)) {
        // The session hands an output node no sample for the end of its stream.
        LONGLONG time = 0;
        LONGLONG duration = 0;
        if (sample == nullptr) {
            endReachedRenderer_.store(true);
        } else if (SUCCEEDED(sample->GetSampleTime(&time))) {
            // Without a duration the sample counts as ending where it starts.
            if (FAILED(sample->GetSampleDuration(&duration))) {
                duration = 0;
            }
            REFERENCE_TIME known = takenEndReference_.load();
            const REFERENCE_TIME end = time + duration;
            // Raises the stored end to the maximum without a lock. A failed exchange reloads
            // `known`, so the comparison is made afresh: with 500 stored and an end of 700, if
            // another thread stores 800 first, `known` becomes 800 and the loop stops, leaving
            // 800. A sample that ends earlier never lowers the value.
            while (end > known && !takenEndReference_.compare_exchange_weak(known, end)) {
            }
        }
    }
    // Forwarded whatever was recorded, end of stream included, so the standard manager sees every
    // input and its result is the one the session gets.
    return standard_ != nullptr ? standard_->NotifyProcessInput(node, inputIndex, sample) : S_OK;
}

HRESULT STDMETHODCALLTYPE RendererSampleWatch::NotifyProcessOutput(IMFTopologyNode* node, LONG outputIndex,
                                                                   IMFSample* sample)
{
    return standard_ != nullptr ? standard_->NotifyProcessOutput(node, outputIndex, sample) : S_OK;
}

HRESULT STDMETHODCALLTYPE RendererSampleWatch::NotifyQualityEvent(IUnknown* object, IMFMediaEvent* event)
{
    return standard_ != nullptr ? standard_->NotifyQualityEvent(object, event) : S_OK;
}

HRESULT STDMETHODCALLTYPE RendererSampleWatch::Shutdown()
{
    return standard_ != nullptr ? standard_->Shutdown() : S_OK;
}

HRESULT CreateWatchedMediaSession(RendererSampleWatch* watch, IMFMediaSession** session)
{
    ComPtr<IMFAttributes> configuration;
    HRESULT hr = MFCreateAttributes(configuration.Receive(), 1);
    if (SUCCEEDED(hr)) {
        // Names the class the session creates as its quality manager in place of the default one.
        hr = configuration->SetGUID(kSessionQualityManagerAttribute, kRendererSampleWatchClass);
    }
    if (FAILED(hr)) {
        return hr;
    }
    WatchFactory factory(watch);
    DWORD cookie = 0;
    // Must come before the session is made, since the class is in no registry and can be found
    // only through this registration.
    hr = CoRegisterClassObject(kRendererSampleWatchClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                               &cookie);
    if (FAILED(hr)) {
        return hr;
    }
    hr = MFCreateMediaSession(configuration.Get(), session);
    // Ignored on purpose: a class that cannot be revoked is gone with the process.
    CoRevokeClassObject(cookie);
    // The result is that of making the session; the class is revoked whether that succeeded or
    // not, as the factory ends with this call.
    return hr;
}
