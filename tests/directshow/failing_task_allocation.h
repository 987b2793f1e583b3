// Makes the task allocator refuse requests of one size from one thread while
// the object lives, so that a test can reach the paths a failed
// CoTaskMemAlloc takes. Works through COM's malloc spy; one at a time.
#pragma once

#include <windows.h>

class FailingTaskAllocation {
public:
    FailingTaskAllocation();
    ~FailingTaskAllocation();
    FailingTaskAllocation(const FailingTaskAllocation&) = delete;
    FailingTaskAllocation& operator=(const FailingTaskAllocation&) = delete;

    // From now on requests of exactly `sizeBytes` bytes made on this thread
    // fail; 0 lets every request through.
    void Refuse(SIZE_T sizeBytes);
    // How many requests were refused since the last Refuse.
    int Refusals() const;
};
