// Makes a loaded module's seeking checkpoints on a thread of its own once
// the load has returned. DUMB keeps one renderer copy every half minute of
// the song to start a seek from; the load measures only the length, and
// this thread makes the copies one after another, exactly as a full silent
// run would have. A start beyond the last copy made makes the missing ones
// itself, so a seek never waits for the thread's rendering.
//
// ModuleLock guards the module's checkpoint list: the thread holds it while
// it copies the last checkpoint and while it keeps the next, not while it
// renders; every start of a renderer on the module holds it (DUMB reads the
// list, and extends it, there). Whoever holds the playback lock as well took
// that one first; the thread takes no other lock.
#pragma once

#include "critical_section.h"

#include <atomic>
#include <thread>

struct DUH;

class CheckpointBuilder {
public:
    CheckpointBuilder() = default;
    ~CheckpointBuilder() { Stop(); }
    CheckpointBuilder(const CheckpointBuilder&) = delete;
    CheckpointBuilder& operator=(const CheckpointBuilder&) = delete;

    // Starts making the checkpoints of `duh`, which must outlive the next
    // Stop. For a module without checkpoints (read by a quick loader) the
    // thread ends at once. A thread that cannot be started leaves them to
    // the starts.
    void Start(DUH* duh);

    // Ends the thread and waits for it: at most the half minute it is
    // rendering. The module may be unloaded afterwards. Not to be called
    // with ModuleLock held.
    void Stop();

    CriticalSection& ModuleLock() { return moduleLock_; }

private:
    void MakeCheckpoints(DUH* duh);

    CriticalSection moduleLock_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
