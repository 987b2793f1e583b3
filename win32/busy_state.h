// A state one thread enters while it is busy (sending a sample downstream,
// say) and leaves when done, which another thread may wait to see left, for a
// bounded time. Entering and leaving are single atomic operations, with no
// system call unless a waiter is there; the waiter sleeps on a condition
// variable that leaving wakes only then. One thread enters and leaves.
#pragma once

#include <windows.h>

#include <atomic>

class BusyState {
public:
    BusyState() = default;
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

    // Sequentially consistent: a load the caller makes next is ordered after it.
    void Enter() { state_.store(kBusy); }

    void Leave()
    {
        if ((state_.exchange(kIdle) & kWaitedFor) == 0) {
            return;
        }
        // Taken and given back so that a waiter between its check and its
        // sleep is asleep, and so woken, before the wake goes out.
        AcquireSRWLockExclusive(&lock_);
        ReleaseSRWLockExclusive(&lock_);
        WakeAllConditionVariable(&left_);
    }

    // True when the state is not (or no longer) busy within `timeoutMilliseconds`.
    bool WaitUntilIdle(DWORD timeoutMilliseconds)
    {
        const ULONGLONG deadline = GetTickCount64() + timeoutMilliseconds;
        AcquireSRWLockExclusive(&lock_);
        bool idle = false;
        for (;;) {
            LONG seen = state_.load();
            if ((seen & kBusy) == 0) {
                idle = true;
                break;
            }
            if ((seen & kWaitedFor) == 0 && !state_.compare_exchange_strong(seen, seen | kWaitedFor)) {
                continue; // left meanwhile: looked at again
            }
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) {
                break;
            }
            // Woken by Leave, by the timeout or spuriously: the loop tells which.
            SleepConditionVariableSRW(&left_, &lock_, static_cast<DWORD>(deadline - now), 0);
        }
        ReleaseSRWLockExclusive(&lock_);
        return idle;
    }

private:
    static constexpr LONG kIdle = 0;
    static constexpr LONG kBusy = 1;
    static constexpr LONG kWaitedFor = 2;

    std::atomic<LONG> state_{kIdle};
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE left_ = CONDITION_VARIABLE_INIT;
};
