/*
 * Finds a module's songs through DUMB and starts renderers on them. Both searches go through Find
 * and differ only in whether DUMB is given a deadline to check. The start order Find stores in a
 * ModuleSong is where StartSongRenderer later begins.
 */
#include "module_songs.h"

#include "dumb_handles.h"

#include <dumb.h>

namespace {

// Gives 1 while the search may go on and 0 from the deadline on, which stops it with a negative
// count.
int BeforeDeadline(void* data)
{
    const auto* deadline = static_cast<const std::chrono::steady_clock::time_point*>(data);
    return std::chrono::steady_clock::now() < *deadline ? 1 : 0;
}

// `deadline` null: no deadline.
std::optional<std::vector<ModuleSong>> Find(DUH* duh, std::chrono::steady_clock::time_point* deadline)
{
    DUMB_IT_SIGDATA* itData = duh == nullptr ? nullptr : duh_get_it_sigdata(duh);
    if (itData == nullptr) {
        return std::vector<ModuleSong>();
    }
    const int orders = dumb_it_sd_get_n_orders(itData);
    if (orders <= 0) {
        return std::vector<ModuleSong>();
    }
    // Songs begin at different orders, so there can be no more songs than orders and one slot an
    // order is enough.
    std::vector<DUMB_IT_SONG> found(static_cast<std::size_t>(orders));
    const int count = dumb_it_find_songs(itData, found.data(), orders,
                                         deadline == nullptr ? nullptr : &BeforeDeadline, deadline);
    if (count < 0) {
        // Without a deadline only a lack of memory stops the search.
        if (deadline == nullptr) {
            return std::vector<ModuleSong>();
        }
        return std::nullopt;
    }
    std::vector<ModuleSong> songs;
    songs.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        songs.push_back({found[i].start_order, static_cast<std::int32_t>(found[i].length)});
    }
    return songs;
}

} // namespace

std::optional<std::vector<ModuleSong>> FindSongsBefore(DUH* duh,
                                                       std::chrono::steady_clock::time_point deadline)
{
    return Find(duh, &deadline);
}

std::vector<ModuleSong> FindSongs(DUH* duh)
{
    // Without a deadline every path through Find returns a list, so the optional holds a value
    // here.
    return *Find(duh, nullptr);
}

void ArmEndOfSong(DUH_SIGRENDERER* renderer)
{
    DUMB_IT_SIGRENDERER* itRenderer = duh_get_it_sigrenderer(renderer);
    dumb_it_set_loop_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
    dumb_it_set_xm_speed_zero_callback(itRenderer, &dumb_it_callback_terminate, nullptr);
}

DUH_SIGRENDERER* StartSongRenderer(DUH* duh, const ModuleSong& song, int channels,
                                   std::int32_t positionModule, bool looped, bool& endedBefore,
                                   std::int32_t& endModule)
{
    endedBefore = false;
    SigrendererHandle renderer(dumb_it_start_at_order(duh, channels, song.startOrder));
    if (!renderer) {
        return nullptr;
    }
    if (!looped) {
        // Armed before the silent run below: otherwise DUMB would pass the loop, play on and
        // deliver all the units asked for, and the end would go unnoticed.
        ArmEndOfSong(renderer.get());
    }
    if (positionModule <= 0) {
        return renderer.release();
    }
    // One module time unit a frame, silently, as DUMB's own start does
    // without checkpoints; a run that ends early found the song's end.
    constexpr float kOneModuleUnitPerFrame = 1.0f;
    constexpr float kSilent = 0.0f;
    const long ranModule = duh_sigrenderer_generate_samples(renderer.get(), kSilent, kOneModuleUnitPerFrame,
                                                            positionModule, nullptr);
    // Asked for 100000 units of a song that ends at 65536, DUMB delivers only about 65536, which
    // is less than asked: the position lies past the end. The handle frees the renderer on return.
    if (ranModule < positionModule) {
        endedBefore = true;
        endModule = duh_sigrenderer_get_position(renderer.get());
        return nullptr;
    }
    return renderer.release();
}
