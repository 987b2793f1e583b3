// A re-entrant Win32 critical section and its scoped lock. Neither can be
// copied: a lock has one owner, and a held lock is released on every path.
#pragma once

#include <windows.h>

class CriticalSection {
public:
    CriticalSection() { InitializeCriticalSection(&section_); }
    ~CriticalSection() { DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { EnterCriticalSection(&section_); }
    void Leave() { LeaveCriticalSection(&section_); }

    // For debug assertions of lock contracts only: true when the calling
    // thread holds the section.
    bool IsHeldByCurrentThread() const
    {
        return section_.RecursionCount > 0 &&
               reinterpret_cast<DWORD_PTR>(section_.OwningThread) == GetCurrentThreadId();
    }

private:
    CRITICAL_SECTION section_;
};

class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~ScopedLock() { section_.Leave(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection& section_;
};
