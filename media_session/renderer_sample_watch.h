// What a media session hands its audio renderer, seen from inside the
// session. The session tells its quality manager of every sample it gives to
// any node (IMFQualityManager::NotifyProcessInput), so a quality manager of
// ours in front of the standard one learns the presentation times the
// renderer has taken and when the end of the stream reached it. Wine 8's
// streaming audio renderer is no presentation time source: there the
// session's clock is the system clock, which runs whether or not anything
// plays.
#pragma once

#include "com_ptr.h"

#include <windows.h>
#include <mfidl.h>
#include <strmif.h>

#include <atomic>

// MinGW-w64's mfidl.h names the interface without declaring it.
// {8D009D86-5B9F-4115-B1FC-9F80D52AB8AB}
inline constexpr IID IID_IMFQualityManager = {
    0x8d009d86, 0x5b9f, 0x4115, {0xb1, 0xfc, 0x9f, 0x80, 0xd5, 0x2a, 0xb8, 0xab}};

struct IMFQualityManager : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE NotifyTopology(IMFTopology* topology) = 0;
    virtual HRESULT STDMETHODCALLTYPE NotifyPresentationClock(IMFPresentationClock* clock) = 0;
    virtual HRESULT STDMETHODCALLTYPE NotifyProcessInput(IMFTopologyNode* node, LONG inputIndex,
                                                         IMFSample* sample) = 0;
    virtual HRESULT STDMETHODCALLTYPE NotifyProcessOutput(IMFTopologyNode* node, LONG outputIndex,
                                                          IMFSample* sample) = 0;
    virtual HRESULT STDMETHODCALLTYPE NotifyQualityEvent(IUnknown* object, IMFMediaEvent* event) = 0;
    virtual HRESULT STDMETHODCALLTYPE Shutdown() = 0;

protected:
    ~IMFQualityManager() = default;
};

class RendererSampleWatch final : public IMFQualityManager {
public:
    // A new watch with one reference, in front of `standard` (may be null).
    static RendererSampleWatch* Create(IMFQualityManager* standard);

    // The end (time plus duration) of the latest sample the renderer has
    // taken, in 100 ns units; negative before the first.
    REFERENCE_TIME TakenEndReference() const { return takenEndReference_.load(); }
    // Whether the end of the stream has reached the renderer.
    bool EndReachedRenderer() const { return endReachedRenderer_.load(); }
    // Forgets what the renderer took, for a session moved to a new position.
    void Restart()
    {
        takenEndReference_.store(-1);
        endReachedRenderer_.store(false);
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IMFQualityManager: each call goes on to the standard quality manager.
    HRESULT STDMETHODCALLTYPE NotifyTopology(IMFTopology* topology) override;
    HRESULT STDMETHODCALLTYPE NotifyPresentationClock(IMFPresentationClock* clock) override;
    HRESULT STDMETHODCALLTYPE NotifyProcessInput(IMFTopologyNode* node, LONG inputIndex,
                                                 IMFSample* sample) override;
    HRESULT STDMETHODCALLTYPE NotifyProcessOutput(IMFTopologyNode* node, LONG outputIndex,
                                                  IMFSample* sample) override;
    HRESULT STDMETHODCALLTYPE NotifyQualityEvent(IUnknown* object, IMFMediaEvent* event) override;
    HRESULT STDMETHODCALLTYPE Shutdown() override;

private:
    explicit RendererSampleWatch(IMFQualityManager* standard);
    ~RendererSampleWatch();

    std::atomic<ULONG> references_{1};
    IMFQualityManager* standard_; // owned; null when there is none
    std::atomic<REFERENCE_TIME> takenEndReference_{-1};
    std::atomic<bool> endReachedRenderer_{false};
};

// Makes a media session whose quality manager is `watch`. The session takes
// its quality manager by class identifier only, so the watch is offered
// under a class of this process alone for the moment the session is made.
HRESULT CreateWatchedMediaSession(RendererSampleWatch* watch, IMFMediaSession** session);
