// libFuzzer harness over the patched DUMB. Every input goes through all eight
// loaders, from memory. Each module that loads is asked for its length and
// texts, has its first seeking checkpoints made (or, read quickly, its length
// measured within a bound), is rendered the way the DLL renders it, with the
// end-of-module callbacks armed, and restarted part of the way in.
#include <dumb.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Reader = DUH* (*)(DUMBFILE*);

// The full loaders measure the length and keep restart points; the quick ones
// do not. Both kinds run on every input.
struct Loader {
    Reader read;
    bool measures;
};

constexpr Loader kLoaders[] = {
    {dumb_read_it, true},         {dumb_read_xm, true},         {dumb_read_s3m, true},
    {dumb_read_mod, true},        {dumb_read_it_quick, false},  {dumb_read_xm_quick, false},
    {dumb_read_s3m_quick, false}, {dumb_read_mod_quick, false},
};

// Mostly rates far below the DLL's 44100: the same code (with larger steps)
// in a fraction of the frames.
constexpr int kSampleRates[] = {2000, 2000, 3000, 2000, 2000, 4000, 2000, 11025,
                                2000, 3000, 2000, 2000, 4000, 2000, 2000, 44100};
constexpr long kRenderSeconds = 2;
constexpr long kFramesPerBlock = 4096;
constexpr long kOneSecondModule = 65536;

// What the DLL's settings choose: resampling quality, mono or stereo, 8 or 16
// bits and the sample rate. Taken from the input's size, so that one input
// always runs the same way.
struct RenderOptions {
    int quality;
    int channels;
    int bits;
    int sampleRate;
};

RenderOptions OptionsFor(std::size_t size)
{
    RenderOptions options;
    options.quality = static_cast<int>(size % 3);
    options.channels = (size / 3) % 2 ? 1 : 2;
    options.bits = (size / 6) % 2 ? 8 : 16;
    options.sampleRate = kSampleRates[(size / 12) % 16];
    return options;
}

void ArmEndCallbacks(DUH_SIGRENDERER* renderer)
{
    DUMB_IT_SIGRENDERER* itRenderer = duh_get_it_sigrenderer(renderer);
    dumb_it_set_loop_callback(itRenderer, dumb_it_callback_terminate, nullptr);
    dumb_it_set_xm_speed_zero_callback(itRenderer, dumb_it_callback_terminate, nullptr);
}

void Render(DUH* duh, long positionModule, long frames, const RenderOptions& options)
{
    DUH_SIGRENDERER* renderer = duh_start_sigrenderer(duh, 0, options.channels, positionModule);
    if (!renderer)
        return;
    ArmEndCallbacks(renderer);
    const float delta = 65536.0f / static_cast<float>(options.sampleRate);
    std::vector<unsigned char> block(static_cast<std::size_t>(kFramesPerBlock) * 4);
    for (long done = 0; done < frames;) {
        const long wanted = frames - done < kFramesPerBlock ? frames - done : kFramesPerBlock;
        const long rendered =
            duh_render(renderer, options.bits, options.bits == 8, 1.0f, delta, wanted, block.data());
        if (rendered <= 0)
            break;
        done += rendered;
        duh_sigrenderer_get_position(renderer);
    }
    duh_end_sigrenderer(renderer);
}

// The first checkpoints, made in the checkpoint thread's three steps; after
// the load, as the DLL makes them.
constexpr int kCheckpointsMade = 3;

void MakeCheckpoints(DUMB_IT_SIGDATA* sigdata)
{
    for (int made = 0; made < kCheckpointsMade; ++made) {
        DUMB_IT_NEXT_CHECKPOINT* next = dumb_it_begin_next_checkpoint(sigdata);
        if (!next)
            return;
        dumb_it_render_next_checkpoint(next);
        if (!dumb_it_end_next_checkpoint(sigdata, next))
            return;
    }
}

// The property handler's length of a quickly read module, given up after a
// few of the measurement's half-minute steps as its deadline would.
constexpr int kMeasuringSteps = 3;

int KeepGoing(void* data)
{
    int* stepsLeft = static_cast<int*>(data);
    return --*stepsLeft > 0;
}

// A measured module has its first checkpoints made, plays for a few seconds
// and restarts from its nearest restart point; the same module unmeasured
// has its length measured within a bound, plays briefly and restarts
// silently from the start.
void Exercise(DUH* duh, bool measured, const RenderOptions& options)
{
    const long lengthModule = duh_get_length(duh);
    duh_get_tag(duh, "TITLE");
    DUMB_IT_SIGDATA* sigdata = duh_get_it_sigdata(duh);
    dumb_it_sd_get_song_message(sigdata);
    if (measured) {
        MakeCheckpoints(sigdata);
    } else {
        int stepsLeft = kMeasuringSteps;
        dumb_it_measure_length(sigdata, &KeepGoing, &stepsLeft);
    }

    Render(duh, 0, measured ? kRenderSeconds * options.sampleRate : options.sampleRate / 4, options);

    long restartModule = measured && lengthModule > 0 ? lengthModule / 2 : kOneSecondModule;
    if (restartModule > 5 * kOneSecondModule)
        restartModule = 5 * kOneSecondModule;
    Render(duh, restartModule, options.sampleRate / 8, options);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    dumb_it_max_to_mix = 256; // the DLL's default
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const RenderOptions options = OptionsFor(size);
    dumb_resampling_quality = options.quality;
    for (const Loader& loader : kLoaders) {
        DUMBFILE* file = dumbfile_open_memory(reinterpret_cast<const char*>(data), static_cast<long>(size));
        if (!file)
            return 0;
        DUH* duh = loader.read(file);
        dumbfile_close(file);
        if (!duh)
            continue;
        Exercise(duh, loader.measures, options);
        unload_duh(duh);
    }
    return 0;
}
