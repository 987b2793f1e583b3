// The Media Foundation source of one module, loaded from memory: one
// presentation with one PCM audio stream in the format the settings give.
//
// Commands (Start, Pause, Stop, a rate) are checked on the caller's thread
// and carried out, in order, on a Media Foundation work queue, by one
// operations run at a time; that run also renders the samples the stream's
// requests ask for, each one ahead of its request while the stream plays. Events go out from that run only,
// and never with a lock held. lock_ guards the command queue, the requests and the state the callers' checks
// read; the fields the run alone uses are marked so. The playback state's own lock is taken only by the run,
// never while lock_ is held.
#pragma once

#include "critical_section.h"
#include "com_ptr.h"
#include "member_async_callback.h"
#include "module_media_stream.h"
#include "playback_state.h"
#include "unknown.h"

#include <windows.h>
#include <mfidl.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class ModuleMediaSource : public CUnknown,
                          public IMFMediaSource,
                          public IMFGetService,
                          public IMFRateSupport,
                          public IMFRateControl,
                          public IMFMetadataProvider {
public:
    // A new source over the module in `module` (copied by DUMB), with the
    // settings as they are now: S_OK and the source, or
    // MF_E_UNSUPPORTED_BYTESTREAM_TYPE when no loader accepts the bytes,
    // E_OUTOFMEMORY, or Media Foundation's failure.
    static HRESULT Create(const std::vector<std::uint8_t>& module, IMFMediaSource** source);

    // IUnknown: through the owner.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IMFMediaEventGenerator: the source's queue (MF_E_SHUTDOWN once shut down).
    HRESULT STDMETHODCALLTYPE GetEvent(DWORD flags, IMFMediaEvent** event) override;
    HRESULT STDMETHODCALLTYPE BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override;
    HRESULT STDMETHODCALLTYPE EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override;
    HRESULT STDMETHODCALLTYPE QueueEvent(MediaEventType type, REFGUID extendedType, HRESULT status,
                                         const PROPVARIANT* value) override;

    // IMFMediaSource
    HRESULT STDMETHODCALLTYPE GetCharacteristics(DWORD* characteristics) override;
    HRESULT STDMETHODCALLTYPE CreatePresentationDescriptor(IMFPresentationDescriptor** descriptor) override;
    HRESULT STDMETHODCALLTYPE Start(IMFPresentationDescriptor* descriptor, const GUID* timeFormat,
                                    const PROPVARIANT* startPosition) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Shutdown() override;

    // IMFGetService: the metadata provider and the rate interfaces.
    HRESULT STDMETHODCALLTYPE GetService(REFGUID service, REFIID riid, void** ppv) override;

    // IMFRateSupport and IMFRateControl: forward at rate 1.0, nothing else.
    HRESULT STDMETHODCALLTYPE GetSlowestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) override;
    HRESULT STDMETHODCALLTYPE GetFastestRate(MFRATE_DIRECTION direction, BOOL thin, float* rate) override;
    HRESULT STDMETHODCALLTYPE IsRateSupported(BOOL thin, float rate, float* nearestRate) override;
    HRESULT STDMETHODCALLTYPE SetRate(BOOL thin, float rate) override;
    HRESULT STDMETHODCALLTYPE GetRate(BOOL* thin, float* rate) override;

    // IMFMetadataProvider: the title and, for IT, the song message.
    HRESULT STDMETHODCALLTYPE GetMFMetadata(IMFPresentationDescriptor* descriptor, DWORD streamIdentifier,
                                            DWORD flags, IMFMetadata** metadata) override;

    // For the stream.
    HRESULT RequestSample(IUnknown* token);
    // MF_E_SHUTDOWN after Shutdown, else S_OK. Takes lock_.
    HRESULT CheckNotShutDown();

private:
    ModuleMediaSource();
    // Ends the playback, which writes the settings back.
    ~ModuleMediaSource() override;
    HRESULT Initialize(const std::vector<std::uint8_t>& module);
    HRESULT CreateDescriptor();

    enum class State { Stopped, Paused, Started, ShutDown };

    struct Command {
        enum class Kind { Start, Pause, Stop, RateChange } kind = Kind::Start;
        bool hasPosition = false; // Start: VT_I8 given
        REFERENCE_TIME position = 0;
        bool streamSelected = true;
        std::uint32_t restart = 0; // Start: the restart count it brings about
    };

    // Queues `command` and makes sure a run will carry it out. Caller holds lock_.
    HRESULT PostCommandLocked(const Command& command);
    // Starts a run unless one is going. Caller holds lock_; returns the
    // work queue's failure.
    HRESULT EnsureRunLocked();

    // The work item: carries out commands and serves requests until neither
    // is left to do.
    void RunOperations(IMFAsyncResult* result);
    void Carry(const Command& command);
    void ApplyStart(const Command& command);
    // Renders one sample for the oldest request and sends it, or the end.
    // False when there is nothing to serve.
    bool ServeOneRequest();
    // Renders the next sample ahead of its request, while the client works
    // on the last one. The run's own work; no event goes out.
    void RenderAhead();
    // Whether RenderAhead has something to do. The run's fields only.
    bool WantsRenderAhead() const;

    // Frames of one media sample: block_frames::FramesPerBlock of the
    // BufferSize setting for a consumer that asks for no number, within
    // what one block can hold.
    std::int32_t FramesPerSample() const;

    CriticalSection lock_;
    State requestedState_ = State::Stopped; // as the commands accepted so far leave it
    bool streamSelected_ = true;            // by the last Start accepted
    std::deque<Command> commands_;
    std::deque<ComPtr<IUnknown>> requests_;
    bool running_ = false;            // a run is queued or going
    std::uint32_t restartsAsked_ = 0; // Start commands accepted that restart the module
    bool streamEnded_ = false;        // the end went out, and no restart was asked since

    // The run's own.
    State state_ = State::Stopped;
    bool streamActive_ = false;
    bool streamStartedBefore_ = false;
    std::uint32_t restartsCarried_ = 0;
    REFERENCE_TIME startReference_ = 0; // presentation time of the last restart
    ComPtr<IMFSample> renderedAhead_;   // the next sample, rendered before its request
    bool endRenderedAhead_ = false;     // rendering ahead found the module's end

    PlaybackState playback_;
    std::wstring title_;
    std::wstring songMessage_;
    ComPtr<IMFMediaEventQueue> events_;
    ComPtr<IMFPresentationDescriptor> descriptor_;
    ModuleMediaStream stream_;
    MemberAsyncCallback<ModuleMediaSource, &ModuleMediaSource::RunOperations> runCallback_;
};
