// The Media Foundation source of one module, loaded from memory: one
// presentation with one PCM audio stream in the format the settings give.
//
// Commands (Start, Pause, Stop, a rate) are checked on the caller's thread
// and carried out, in order, on a Media Foundation work queue, by one run of
// operations at a time; that run also serves the stream's requests, with a
// sample rendered ahead of each while the stream plays. Events go out from
// that run only, and never with a lock held. lock_ guards the command queue,
// the requests and the state the callers' checks read; the fields the run
// alone uses are marked so. The playback state's own lock is taken only by
// the run, never while lock_ is held.
//
// One file per interface (media_source_interface.cpp, media_source_service.cpp,
// media_source_rate.cpp, media_source_metadata.cpp), the run in
// media_source_run.cpp, the making in module_media_source.cpp.
#pragma once

#include "com_ptr.h"
#include "critical_section.h"
#include "member_async_callback.h"
#include "module_media_stream.h"
#include "queued_event_generator.h"
#include "source_playback.h"
#include "stream_host.h"
#include "unknown.h"

#include <windows.h>
#include <mfidl.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

class ModuleMediaSource
    : public ForwardingUnknown<CUnknown, QueuedEventGenerator<IMFMediaSource>, IMFGetService, IMFRateSupport,
                               IMFRateControl, IMFMetadataProvider>,
      private StreamHost {
public:
    // A new source over the module in `module` (copied by DUMB), with the
    // settings as they are now, playing `song` (an index into the module's
    // songs, or PlaybackState::kAllSongs; nothing: the first song as the
    // module plays): S_OK and the source, or MF_E_UNSUPPORTED_BYTESTREAM_TYPE
    // when no loader accepts the bytes, E_INVALIDARG for a song the module
    // lacks, E_OUTOFMEMORY, or Media Foundation's failure.
    static HRESULT Create(const std::vector<std::uint8_t>& module, std::optional<std::int32_t> song,
                          IMFMediaSource** source);
    // The first song, as the module plays by itself.
    static HRESULT Create(const std::vector<std::uint8_t>& module, IMFMediaSource** source)
    {
        return Create(module, std::nullopt, source);
    }

    // IUnknown through the owner (ForwardingUnknown); IMFMediaEventGenerator
    // through the source's queue (QueuedEventGenerator).
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IMFMediaSource
    HRESULT STDMETHODCALLTYPE GetCharacteristics(DWORD* characteristics) override;
    HRESULT STDMETHODCALLTYPE CreatePresentationDescriptor(IMFPresentationDescriptor** descriptor) override;
    HRESULT STDMETHODCALLTYPE Start(IMFPresentationDescriptor* descriptor, const GUID* timeFormat,
                                    const PROPVARIANT* startPosition) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Shutdown() override;

    // IMFGetService: the metadata provider, the rate interfaces and a
    // read-only property store of the module's title, length and message.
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

private:
    ModuleMediaSource();
    ~ModuleMediaSource() override = default;
    HRESULT Initialize(const std::vector<std::uint8_t>& module, std::optional<std::int32_t> song);
    HRESULT CreateDescriptor();

    // StreamHost: what the stream is given of the source.
    IMFMediaSource* Source() override { return this; }
    HRESULT QueueSampleRequest(IUnknown* token) override;

    // MF_E_SHUTDOWN after Shutdown, else S_OK. Takes lock_.
    HRESULT CheckNotShutDown();

    // The store MF_PROPERTY_HANDLER_SERVICE gives, as `riid`. The texts and
    // the length are fixed once the source is handed out: no lock is needed.
    HRESULT CreatePropertyStore(REFIID riid, void** ppv) const;

    enum class State { Stopped, Paused, Started, ShutDown };

    struct Command {
        enum class Kind { Start, Pause, Stop, RateChange } kind = Kind::Start;
        bool hasPosition = false; // Start: VT_I8 given
        REFERENCE_TIME position = 0;
        bool streamSelected = true;
        std::uint32_t restart = 0; // Start: the restart count it brings about
    };

    // Appends `item` to `queue` (the commands or the requests) and makes sure
    // a run will see it; on a failure the queue is as it was. Caller holds lock_.
    template <class Item> HRESULT QueueForRunLocked(std::deque<Item>& queue, Item item);
    // Queues `command` and makes sure a run will carry it out. Caller holds lock_.
    HRESULT PostCommandLocked(const Command& command);
    // Queues a command of `kind` that, once accepted, leaves the source in
    // `state` as far as callers' checks go. Caller holds lock_.
    HRESULT PostTransitionLocked(Command::Kind kind, State state);
    // Starts a run unless one is going. Caller holds lock_; returns the
    // work queue's failure.
    HRESULT EnsureRunLocked();

    // The work item: carries out commands and serves requests until neither
    // is left to do.
    void RunOperations(IMFAsyncResult* result);
    void Carry(const Command& command);
    void ApplyStart(const Command& command);
    // Sends one sample for the oldest request, or the end. False when there
    // is nothing to serve.
    bool ServeOneRequest();
    // Whether the run has a sample to render ahead. The run's fields only.
    bool WantsRenderAhead() const;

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
    SourcePlayback playback_;

    ComPtr<IMFPresentationDescriptor> descriptor_;
    ModuleMediaStream stream_;
    MemberAsyncCallback<ModuleMediaSource, &ModuleMediaSource::RunOperations> runCallback_;
};
