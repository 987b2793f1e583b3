#include "checkpoint_builder.h"

#include <windows.h>
#include <dumb.h>

#include <cassert>
#include <new>
#include <system_error>

void CheckpointBuilder::Start(DUH* duh)
{
    Stop();
    if (duh_get_it_sigdata(duh) == nullptr) {
        return;
    }
    stopping_ = false;
    try {
        thread_ = std::thread(&CheckpointBuilder::MakeCheckpoints, this, duh);
    } catch (const std::system_error&) {
        // No thread: each seek then makes the checkpoints it needs.
    } catch (const std::bad_alloc&) {
        // The same.
    }
}

void CheckpointBuilder::Stop()
{
    assert(!moduleLock_.IsHeldByCurrentThread());
    if (!thread_.joinable()) {
        return;
    }
    stopping_ = true;
    thread_.join();
}

void CheckpointBuilder::MakeCheckpoints(DUH* duh)
{
    // Below the streaming threads: a seek that cannot wait makes its
    // checkpoints itself. Failing to lower it changes only who goes first.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    DUMB_IT_SIGDATA* sigdata = duh_get_it_sigdata(duh);
    while (!stopping_) {
        DUMB_IT_NEXT_CHECKPOINT* next = nullptr;
        {
            ScopedLock lock(moduleLock_);
            next = dumb_it_begin_next_checkpoint(sigdata);
        }
        if (next == nullptr) {
            return;
        }
        // Starts go on meanwhile; one that needs this checkpoint makes it
        // itself, and this one is then dropped.
        dumb_it_render_next_checkpoint(next);
        {
            ScopedLock lock(moduleLock_);
            if (dumb_it_end_next_checkpoint(sigdata, next) == 0) {
                return;
            }
        }
    }
}
