/*
 * Sums the busy blocks of each process heap it can lock, and takes that sum before and after a
 * scenario's repeats, once the settling runs are done, so that the difference is what the repeats
 * left allocated.
 */
#include "heap_usage.h"

#include <windows.h>

#include <vector>

std::size_t HeapBytesInUse()
{
    std::vector<HANDLE> heaps(64);
    DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    // A count above the array's size means the list did not fit, so it is fetched again with
    // enough room.
    if (count > heaps.size()) {
        heaps.resize(count);
        count = GetProcessHeaps(count, heaps.data());
    }
    heaps.resize(count);
    std::size_t total = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) {
            continue;
        }
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heap, &entry)) {
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
                total += entry.cbData;
            }
        }
        HeapUnlock(heap);
    }
    return total;
}

std::ptrdiff_t HeapGrowthOver(const std::function<void()>& scenario, int repeats, int settlingRuns)
{
    for (int i = 0; i < settlingRuns; ++i) {
        scenario();
    }
    const std::size_t before = HeapBytesInUse();
    for (int i = 0; i < repeats; ++i) {
        scenario();
    }
    return static_cast<std::ptrdiff_t>(HeapBytesInUse()) - static_cast<std::ptrdiff_t>(before);
}
