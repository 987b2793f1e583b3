// Bytes allocated and not yet freed, over every heap of the process. DUMB
// allocates through malloc, which draws on one of them.
#pragma once

#include <cstddef>

std::size_t HeapBytesInUse();
