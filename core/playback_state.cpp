#include "playback_state.h"

#include <dumb.h>

#include <cassert>
#include <cstdint>
#include <limits>

namespace {

using Loader = DUH* (*)(const char* path);

// In the order they are tried. load_duh comes first although it finds no
// signal type registered: every module is taken by a format loader.
constexpr Loader kFullLoaders[] = {&load_duh, &dumb_load_it, &dumb_load_xm, &dumb_load_s3m, &dumb_load_mod};
constexpr Loader kQuickLoaders[] = {&load_duh, &dumb_load_it_quick, &dumb_load_xm_quick, &dumb_load_s3m_quick,
                                    &dumb_load_mod_quick};

template <std::size_t count>
DuhHandle LoadWithFirstAccepting(const Loader (&loaders)[count], const char* path)
{
    for (Loader loader : loaders) {
        DuhHandle duh(loader(path));
        if (duh) {
            return duh;
        }
    }
    return DuhHandle();
}

constexpr int kSignal = 0;
constexpr std::int32_t kStartModule = 0;
constexpr REFERENCE_TIME kLatestPosition =
    time_base::ModuleToReference(std::numeric_limits<std::int32_t>::max());

} // namespace

void PlaybackState::InitPlayback()
{
    ScopedLock lock(Lock);
    Settings = FilterSettings();
    LoadSettings(Settings);
    const DerivedSettings derived = ApplySettings(Settings);
    Channels = derived.Channels;
    Bits = derived.Bits;
    VolumeFactor = derived.VolumeFactor;
    Delta = derived.Delta;
    dumb_register_stdfiles();
}

void PlaybackState::ShutdownPlayback()
{
    ScopedLock lock(Lock);
    Renderer.reset();
    Duh.reset();
    // Nothing of ours registers an exit procedure with DUMB, so this frees
    // nothing another pin uses.
    dumb_exit();
    SaveSettings(Settings);
}

BOOL PlaybackState::LoadModule(const char* path)
{
    if (path == nullptr) {
        return FALSE;
    }
    ScopedLock lock(Lock);
    DuhHandle duh = Settings.InitialRunthrough != 0 ? LoadWithFirstAccepting(kFullLoaders, path)
                                                    : LoadWithFirstAccepting(kQuickLoaders, path);
    if (!duh) {
        return FALSE;
    }
    SigrendererHandle renderer(duh_start_sigrenderer(duh.get(), kSignal, Channels, kStartModule));
    if (!renderer) {
        return FALSE;
    }
    ArmEndOfModule(renderer.get());

    // Only now that both are in hand is a module already held let go:
    // its renderer first, then the module.
    Renderer.reset();
    Duh = std::move(duh);
    Renderer = std::move(renderer);
    Loaded = 1;
    Discontinuity = 0;
    Length = duh_get_length(Duh.get());
    SamplesDelivered = 0;
    return TRUE;
}

void PlaybackState::RestartAt(REFERENCE_TIME position)
{
    assert(Lock.IsHeldByCurrentThread());
    Renderer.reset();
    // DUMB cannot start at a negative module time, and a position past the
    // largest one must not wrap around to one.
    REFERENCE_TIME bounded = position;
    if (bounded < 0) {
        bounded = 0;
    } else if (bounded > kLatestPosition) {
        bounded = kLatestPosition;
    }
    Renderer.reset(duh_start_sigrenderer(Duh.get(), kSignal, Channels, ReferenceToModule(bounded)));
    ArmEndOfModule(Renderer.get());
    Discontinuity = 1;
    SamplesDelivered = 0;
}

std::int32_t PlaybackState::ModulePosition() const
{
    assert(Lock.IsHeldByCurrentThread());
    return duh_sigrenderer_get_position(Renderer.get());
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
