// Everything a front end knows about the module it plays, and the
// operations over it: load, restart, render a block, length, position,
// texts, the settings in force. Two front ends use it, the DirectShow output
// pin and the Media Foundation media source. It knows neither: its results
// are COM's and Win32's codes, and kNoSuchText stands for a text the module
// lacks.
//
// A closed object: its fields and its lock are its own, and each operation
// says whether it takes the lock. Its settings are a value given to its
// constructor; the front ends make it through StoredSettingsPlayback
// (stored_settings_playback.h), which reads the user's settings before and
// writes them back after.
//
// Ownership: each front-end object (a pin, a media source) owns one state of
// its own, shared with no other.
//
// Lock guards every other field and is re-entrant, so an operation that takes
// it may be called from a step that RunUnderLock runs. It is the innermost
// lock: an owner that has locks of its own (the filter lock; the media
// source's lock) takes them before it or not at all, and never while it holds
// Lock. The one field read without it is Length, for duration queries.
//
// Threads: its owner's callers load, ask for texts and seek; its owner's
// streaming thread (the pin's worker, the media source's work-queue run)
// renders blocks. DUMB runs on the calling thread, and on one thread of the
// state's own that makes the loaded module's seeking checkpoints after the
// load (checkpoint_builder.h); their lock is taken after Lock, never before.
#pragma once

#include "apply_settings.h"
#include "checkpoint_builder.h"
#include "critical_section.h"
#include "dumb_handles.h"
#include "filter_settings.h"
#include "module_songs.h"
#include "rendered_block.h"
#include "time_base.h"

#include <windows.h>
#include <wtypes.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PlaybackState {
public:
    // Plays with `settings`, bounded and derived as ApplySettings does, which
    // sets DUMB's two process-wide options from them; registers DUMB's
    // standard file layer. No module is loaded.
    explicit PlaybackState(const FilterSettings& settings);
    PlaybackState(const PlaybackState&) = delete;
    PlaybackState& operator=(const PlaybackState&) = delete;

    // Ends the renderer, unloads the module and calls dumb_exit; returns the
    // settings in force, for writing back. Called once, when the owner goes.
    // Takes Lock.
    FilterSettings ShutdownPlayback();

    // Loads the module at `path` (ANSI code page) with the first DUMB loader
    // that accepts it - the full loaders when InitialRunthrough is on, the
    // quick ones otherwise - and starts a renderer at position 0. Returns
    // TRUE on success: loaded, Length from DUMB (-1 when not measured), no
    // discontinuity pending, no frames delivered. Returns FALSE when no
    // loader accepts the file or no renderer starts; a module already held
    // then plays on untouched. Takes Lock, for the whole load.
    BOOL LoadModule(const char* path);

    // The same for a module held in memory: `sizeBytes` bytes at `data`,
    // which DUMB copies out; the caller may free them on return. FALSE also
    // for null data, no bytes or more than a long counts.
    BOOL LoadModuleFromMemory(const void* data, std::size_t sizeBytes);

    // LoadModule for a path the ANSI code page cannot hold: the file opened
    // by its wide-character name and read by the same loaders. S_OK; E_FAIL
    // when no loader accepts it or no renderer starts (a module already held
    // plays on); E_POINTER for a null path; the open's own error when the
    // file cannot be opened. Takes Lock, for the whole load.
    HRESULT LoadModuleByWideName(LPCWSTR path);

    // Whether a load has succeeded; never false again once true. Takes Lock.
    bool IsLoaded() const;

    // The result of a text lookup before a load, or for a text the module
    // lacks: Win32's "element not found", which each front end maps to what
    // its callers expect.
    static constexpr HRESULT kNoSuchText = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, ERROR_NOT_FOUND);

    // The module's tag `key` ("TITLE": its name) as a new BSTR that the
    // caller frees. E_POINTER for a null `text` or `key`; kNoSuchText
    // before a load or when the module has no such tag, `*text` untouched;
    // E_OUTOFMEMORY, or HRESULT_FROM_WIN32 when the text cannot be
    // converted, `*text` null. Takes Lock.
    HRESULT GetTagText(const char* key, BSTR* text);

    // The IT song message, bytes as stored; results as GetTagText. Modules
    // of other formats have none. Takes Lock.
    HRESULT GetSongMessage(BSTR* text);

    // The title and the song message as GetTagText and GetSongMessage read
    // them, as wide text: empty before a load, for a text the module lacks
    // and for one that cannot be converted. Takes Lock; throws
    // std::bad_alloc.
    std::wstring TitleText() const;
    std::wstring SongMessageText() const;

    // Replaces the renderer by one starting at `positionReference`; a
    // negative position starts at 0, one beyond the largest module time at that.
    // Marks the next block as a discontinuity and counts frames from 0 again.
    // Afterwards no renderer plays when no module is held or DUMB cannot
    // start there, and, unless LoopedPlayback is on, when the position is at
    // or past the end of the module (the known length, or, with the length
    // unknown, an end found on the silent run there): the module has ended,
    // and ModulePosition gives where. Takes Lock.
    void RestartAt(REFERENCE_TIME positionReference);

    // The renderer's position in module time, held to the length when it is
    // known and LoopedPlayback is off; where the module ended (or -1) without
    // a renderer. Takes Lock.
    std::int32_t ModulePosition() const;

    // The module's length in module time: -1 when it was not measured, 0
    // before a load. Read without Lock: only a load writes it.
    std::int32_t LengthModule() const { return Length; }

    // Frames rendered since the last load or restart: the next block's
    // sample time is SamplesToReference of it. Takes Lock.
    std::int64_t FramesDelivered() const;

    // Whether the next block will be marked as the first after a restart.
    // Takes Lock.
    bool IsDiscontinuityPending() const;

    // Renders as many whole frames as `capacityBytes` holds, up to
    // kMostFramesPerBlock, into `buffer` and returns how many it rendered;
    // bytes past the last frame rendered are not touched. Fewer than asked:
    // the module ended inside this block. 0: nothing is loaded, or the
    // module has ended (or the capacity holds no frame); `block` and the
    // state are then left unchanged. Takes Lock.
    std::int32_t RenderBlock(void* buffer, std::int32_t capacityBytes, RenderedBlock& block);

    // Songs: a module may hold several (module_songs.h). Every load plays the
    // first as the module plays by itself; a front end that offers the others
    // finds them and chooses one, or all of them in a row.
    static constexpr std::int32_t kAllSongs = -1;

    // The held module's songs, found once per load (every song measured: a
    // few milliseconds for most modules, about a second at worst). Empty
    // before a load and for a module DUMB finds none in. Takes Lock.
    std::vector<ModuleSong> Songs();

    // Plays `song` (an index into Songs(), or kAllSongs: each song to its end,
    // one after another) from its start, as a fresh load does: Length becomes
    // its length (all songs: their sum) and positions count from its start.
    // LoopedPlayback loops a single song, as it loops the module; all songs
    // in a row play once. S_OK; E_INVALIDARG for a song the module lacks, and
    // E_UNEXPECTED before a load, the choice then unchanged. Takes Lock.
    HRESULT ChooseSong(std::int32_t song);

    // The song chosen (0 until one is), and the song playing at the
    // position: the chosen one, or in a row of all songs the one the
    // position falls in. Take Lock.
    std::int32_t ChosenSong() const;
    std::int32_t SongPlaying() const;

    // Runs `step` with Lock held, for a front end whose own steps must keep
    // their order with the state's: the pin's seek holds it across its
    // downstream flush and new segment and the restart, and its fill across
    // the block and the sample's marks. The step may call the operations
    // above (Lock is re-entrant), and must not take a lock of its owner's.
    template <class Step> void RunUnderLock(Step&& step)
    {
        ScopedLock lock(Lock);
        step();
    }

    // DUMB mixes a block in a buffer of its own, 4 bytes a sample, sized in
    // 32 bits: hundreds of MiB of it cannot be had (which would read as the
    // end of the module), and from 2^30 samples on the size wraps. A larger
    // buffer is filled in part; this is about 24 s at 44100 Hz.
    static constexpr std::int32_t kMostFramesPerBlock = 1 << 20;

    // The settings in force, as bounded at construction; they never change.
    const FilterSettings& SettingsInForce() const { return Settings; }
    // What the settings derive: channels, bits, gain and step. Fixed too.
    DerivedSettings Derived() const;

    // Bytes per frame: 1, 2 or 4.
    std::int32_t BlockAlign() const { return Bits / 8 * Channels; }

    static REFERENCE_TIME ModuleToReference(std::int32_t module)
    {
        return time_base::ModuleToReference(module);
    }
    static std::int32_t ReferenceToModule(REFERENCE_TIME reference)
    {
        return time_base::ReferenceToModule(reference);
    }
    // At the SampleRate in force.
    REFERENCE_TIME SamplesToReference(std::int64_t frames) const
    {
        return time_base::SamplesToReference(frames, Settings.SampleRate);
    }

private:
    // Starts a renderer over `duh` and, when it starts, makes it the module
    // held; FALSE for a null `duh`. Caller holds Lock.
    BOOL AdoptModule(DuhHandle duh);

    // A renderer over the module held, from `positionModule`, with the
    // module's checkpoints to itself while DUMB starts it. Caller holds Lock.
    DUH_SIGRENDERER* StartRenderer(std::int32_t positionModule);

    // Installs DUMB's terminate callback for the first loop and for XM speed
    // 0, unless LoopedPlayback is on. Caller holds Lock.
    void ArmEndOfModule(DUH_SIGRENDERER* renderer) const;

    // Restarts where the length is unknown, by a silent run from the start
    // that may find the end on the way. Caller holds Lock.
    void RestartWithLengthUnknown(std::int32_t positionModule);

    // The song path, taken once a song other than the first or all songs are
    // chosen (the first alone plays as the module does). Caller holds Lock.
    bool OnSongPath() const { return chosenSong_ == kAllSongs || chosenSong_ > 0; }
    void FindSongsOnce();
    void RestartSongsAt(std::int32_t positionModule);
    // Starts song `index` `positionModule` into it; false when it cannot or
    // it ends before then (EndPositionModule then set). Caller holds Lock.
    bool StartSong(std::int32_t index, std::int32_t positionModule);
    // In a row of all songs, the next song from its start once the one
    // playing has ended; false after the last. Caller holds Lock.
    bool StartNextSong();
    std::int32_t SongPosition() const;

    mutable CriticalSection Lock;
    // Bounded once, by the constructor; read without Lock from then on.
    FilterSettings Settings;
    std::int32_t Channels = DerivedSettings{}.Channels;
    std::int32_t Bits = DerivedSettings{}.Bits;
    float VolumeFactor = DerivedSettings{}.VolumeFactor;
    float Delta = DerivedSettings{}.Delta;
    // Declared module first: the renderer is released before it, and the
    // thread that makes the module's checkpoints is ended before both.
    DuhHandle Duh;
    SigrendererHandle Renderer;
    CheckpointBuilder Checkpoints;
    std::int32_t Loaded = 0;             // 1 from the first successful load on; never cleared
    std::int32_t Discontinuity = 0;      // 1: the next block is the first after a restart
    std::atomic<std::int32_t> Length{0}; // module time; -1 when not measured; 0 before a load
    std::int64_t SamplesDelivered = 0;   // frames since the last load or restart
    // Where the last restart found the module ended (see RestartAt); -1 while
    // a renderer plays or none could start.
    std::int32_t EndPositionModule = -1;

    std::vector<ModuleSong> songs_;
    bool songsFound_ = false;
    std::int32_t chosenSong_ = 0;
    std::int32_t playingSong_ = 0;
    std::int32_t songOffsetModule_ = 0; // where the song playing starts in a row of all songs
};
