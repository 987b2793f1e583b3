#include "playback_state.h"

#include "amplified_render.h"
#include "ansi_text.h"
#include "module_readers.h"
#include "module_texts.h"
#include "wide_module_file.h"

#include <dumb.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

DUMBFILE* OpenPath(const void* path)
{
    return dumbfile_open(static_cast<const char*>(path));
}

constexpr int kSignal = 0;
constexpr std::int32_t kStartModule = 0;
constexpr REFERENCE_TIME kLatestPositionReference =
    time_base::ModuleToReference(std::numeric_limits<std::int32_t>::max());

} // namespace

PlaybackState::PlaybackState(const FilterSettings& settings) : Settings(settings)
{
    ScopedLock lock(Lock);
    const DerivedSettings derived = ApplySettings(Settings);
    Channels = derived.Channels;
    Bits = derived.Bits;
    VolumeFactor = derived.VolumeFactor;
    Delta = derived.Delta;
    dumb_register_stdfiles();
}

FilterSettings PlaybackState::ShutdownPlayback()
{
    ScopedLock lock(Lock);
    Checkpoints.Stop();
    Renderer.reset();
    Duh.reset();
    // Nothing of ours registers an exit procedure with DUMB, so this frees
    // nothing another pin or source uses.
    dumb_exit();
    return Settings;
}

BOOL PlaybackState::LoadModule(const char* path)
{
    if (path == nullptr) {
        return FALSE;
    }
    ScopedLock lock(Lock);
    return AdoptModule(ReadWithFirstAccepting(Settings.InitialRunthrough != 0, &OpenPath, path));
}

BOOL PlaybackState::LoadModuleFromMemory(const void* data, std::size_t sizeBytes)
{
    ScopedLock lock(Lock);
    return AdoptModule(ReadMemoryWithFirstAccepting(Settings.InitialRunthrough != 0, data, sizeBytes));
}

HRESULT PlaybackState::LoadModuleByWideName(LPCWSTR path)
{
    if (path == nullptr) {
        return E_POINTER;
    }
    WideModuleFile file;
    const HRESULT opened = file.Open(path);
    if (FAILED(opened)) {
        return opened;
    }
    ScopedLock lock(Lock);
    const BOOL adopted = AdoptModule(
        ReadWithFirstAccepting(Settings.InitialRunthrough != 0, &WideModuleFile::OpenDumbFile, &file));
    return adopted ? S_OK : E_FAIL;
}

BOOL PlaybackState::AdoptModule(DuhHandle duh)
{
    assert(Lock.IsHeldByCurrentThread());
    if (!duh) {
        return FALSE;
    }
    SigrendererHandle renderer(duh_start_sigrenderer(duh.get(), kSignal, Channels, kStartModule));
    if (!renderer) {
        return FALSE;
    }
    ArmEndOfModule(renderer.get());

    // Only now that both are in hand is a module already held let go: the
    // making of its checkpoints first, its renderer, then the module.
    Checkpoints.Stop();
    Renderer.reset();
    Duh = std::move(duh);
    Renderer = std::move(renderer);
    Checkpoints.Start(Duh.get());
    Loaded = 1;
    Discontinuity = 0;
    Length = duh_get_length(Duh.get());
    SamplesDelivered = 0;
    EndPositionModule = -1;
    songs_.clear();
    songsFound_ = false;
    chosenSong_ = 0;
    playingSong_ = 0;
    songOffsetModule_ = 0;
    return TRUE;
}

bool PlaybackState::IsLoaded() const
{
    ScopedLock lock(Lock);
    return Loaded != 0;
}

HRESULT PlaybackState::GetTagText(const char* key, BSTR* text)
{
    if (text == nullptr || key == nullptr) {
        return E_POINTER;
    }
    ScopedLock lock(Lock);
    const char* tag = Loaded != 0 ? ModuleTag(Duh.get(), key) : nullptr;
    return tag != nullptr ? AnsiTextToBstr(tag, text) : kNoSuchText;
}

HRESULT PlaybackState::GetSongMessage(BSTR* text)
{
    if (text == nullptr) {
        return E_POINTER;
    }
    ScopedLock lock(Lock);
    const char* message = Loaded != 0 ? ModuleSongMessage(Duh.get()) : nullptr;
    return message != nullptr ? AnsiTextToBstr(message, text) : kNoSuchText;
}

std::wstring PlaybackState::TitleText() const
{
    ScopedLock lock(Lock);
    return Loaded != 0 ? WideFromAnsi(ModuleTag(Duh.get(), kTitleTag)) : std::wstring();
}

std::wstring PlaybackState::SongMessageText() const
{
    ScopedLock lock(Lock);
    return Loaded != 0 ? WideFromAnsi(ModuleSongMessage(Duh.get())) : std::wstring();
}

void PlaybackState::RestartAt(REFERENCE_TIME positionReference)
{
    ScopedLock lock(Lock);
    Renderer.reset();
    // DUMB cannot start at a negative module time, and a position past the
    // largest one must not wrap around to one.
    REFERENCE_TIME boundedReference = positionReference;
    if (boundedReference < 0) {
        boundedReference = 0;
    } else if (boundedReference > kLatestPositionReference) {
        boundedReference = kLatestPositionReference;
    }
    const std::int32_t positionModule = ReferenceToModule(boundedReference);
    EndPositionModule = -1;
    Discontinuity = 1;
    SamplesDelivered = 0;
    if (OnSongPath()) {
        RestartSongsAt(positionModule);
        return;
    }
    if (Settings.LoopedPlayback != 0 || Loaded == 0) {
        Renderer.reset(StartRenderer(positionModule));
        ArmEndOfModule(Renderer.get());
        return;
    }
    // DUMB runs silently to the new position before the end-of-module
    // callbacks can be armed, so a run across the end would pass the loop
    // and play on. At or past a known end no renderer is started: the module
    // has ended there.
    if (Length < 0) {
        RestartWithLengthUnknown(positionModule);
        return;
    }
    if (positionModule >= Length) {
        EndPositionModule = Length;
        return;
    }
    Renderer.reset(StartRenderer(positionModule));
    ArmEndOfModule(Renderer.get());
}

void PlaybackState::RestartWithLengthUnknown(std::int32_t positionModule)
{
    assert(Lock.IsHeldByCurrentThread());
    // The renderer starts at 0 with the callbacks armed and runs silently to
    // the position, one module time unit a frame, as DUMB's own start does
    // without restart points; a run that ends early found the end of the
    // module on the way.
    Renderer.reset(StartRenderer(kStartModule));
    ArmEndOfModule(Renderer.get());
    if (!Renderer || positionModule == 0) {
        return;
    }
    constexpr float kOneModuleUnitPerFrame = 1.0f;
    constexpr float kSilent = 0.0f;
    const long ranModule = duh_sigrenderer_generate_samples(Renderer.get(), kSilent, kOneModuleUnitPerFrame,
                                                            positionModule, nullptr);
    if (ranModule < positionModule) {
        EndPositionModule = duh_sigrenderer_get_position(Renderer.get());
        Renderer.reset();
    }
}

std::int32_t PlaybackState::ModulePosition() const
{
    ScopedLock lock(Lock);
    if (!Renderer) {
        return EndPositionModule;
    }
    if (OnSongPath()) {
        return SongPosition();
    }
    const std::int32_t positionModule = duh_sigrenderer_get_position(Renderer.get());
    // Each frame's step in module time is rounded, so the position at the end
    // may pass the measured length by a few milliseconds.
    if (Settings.LoopedPlayback == 0 && Length >= 0 && positionModule > Length) {
        return Length;
    }
    return positionModule;
}

std::int64_t PlaybackState::FramesDelivered() const
{
    ScopedLock lock(Lock);
    return SamplesDelivered;
}

bool PlaybackState::IsDiscontinuityPending() const
{
    ScopedLock lock(Lock);
    return Discontinuity != 0;
}

DerivedSettings PlaybackState::Derived() const
{
    DerivedSettings derived;
    derived.Channels = Channels;
    derived.Bits = Bits;
    derived.VolumeFactor = VolumeFactor;
    derived.Delta = Delta;
    return derived;
}

std::int32_t PlaybackState::RenderBlock(void* buffer, std::int32_t capacityBytes, RenderedBlock& block)
{
    ScopedLock lock(Lock);
    const std::int32_t framesAsked = std::min(capacityBytes / BlockAlign(), kMostFramesPerBlock);
    // Nothing to render into: DUMB would be asked for no frames, or for a
    // negative count it would try to allocate.
    if (Loaded == 0 || buffer == nullptr || framesAsked <= 0) {
        return 0;
    }
    const REFERENCE_TIME mediaStart = ModuleToReference(ModulePosition());
    const int unsignedOutput = Bits == 8 ? 1 : 0;
    // DUMB's mixer holds a voice's gain in fixed point that a hard-panned
    // voice doubles; its 8-bit cubic path wraps from a voice gain of 8, and
    // larger gains wrap to noise or to silence. Beyond twice unity DUMB
    // mixes at unity and the rest of the gain is applied to its mix, so that
    // very large volumes clip.
    constexpr float kLargestGainDumbMixes = 2.0f;
    auto render = [&](std::int32_t frames, void* into) -> std::int32_t {
        return std::fabs(VolumeFactor) <= kLargestGainDumbMixes
                   ? duh_render(Renderer.get(), Bits, unsignedOutput, VolumeFactor, Delta, frames, into)
                   : RenderAmplified(Renderer.get(), Bits, unsignedOutput, VolumeFactor > 0 ? 1.0f : -1.0f,
                                     std::fabs(VolumeFactor), Delta, frames, into);
    };
    std::int32_t framesRendered = std::max<std::int32_t>(render(framesAsked, buffer), 0);
    // In a row of all songs, the next one fills the block on from where the
    // one playing ended.
    while (framesRendered < framesAsked && chosenSong_ == kAllSongs && StartNextSong()) {
        framesRendered +=
            std::max<std::int32_t>(render(framesAsked - framesRendered,
                                          static_cast<std::uint8_t*>(buffer) + framesRendered * BlockAlign()),
                                   0);
    }
    if (framesRendered <= 0) {
        return 0;
    }
    block.MediaStart = mediaStart;
    block.MediaStop = ModuleToReference(ModulePosition());
    block.Bytes = framesRendered * BlockAlign();
    block.SampleStart = SamplesToReference(SamplesDelivered);
    SamplesDelivered += framesRendered;
    block.SampleStop = SamplesToReference(SamplesDelivered);
    block.Discontinuity = Discontinuity != 0;
    Discontinuity = 0;
    return framesRendered;
}

DUH_SIGRENDERER* PlaybackState::StartRenderer(std::int32_t positionModule)
{
    assert(Lock.IsHeldByCurrentThread());
    ScopedLock checkpointsLock(Checkpoints.ModuleLock());
    return duh_start_sigrenderer(Duh.get(), kSignal, Channels, positionModule);
}

void PlaybackState::ArmEndOfModule(DUH_SIGRENDERER* renderer) const
{
    assert(Lock.IsHeldByCurrentThread());
    if (Settings.LoopedPlayback != 0) {
        return;
    }
    DUMB_IT_SIGRENDERER* itRenderer = duh_get_it_sigrenderer(renderer);
    dumb_it_set_loop_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
    dumb_it_set_xm_speed_zero_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
}
