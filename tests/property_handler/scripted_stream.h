// A read-only IStream over bytes in memory that misbehaves as it is told: the
// streams a shell hands a handler are not all well-behaved, and Wine's own
// streams cannot be made to fail a read or a seek.
#pragma once

#include "com_ptr.h"

#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <vector>

struct StreamScript {
    std::vector<std::uint8_t> bytes;
    // Zero bytes past `bytes` up to this size (for streams too long to hold).
    std::uint64_t zeroFilledSize = 0;
    ULONG mostBytesARead = 0xFFFFFFFF; // short reads below what is asked
    bool hideSize = false;             // Stat fails, as a pipe's stream may
    HRESULT seekResult = S_OK;         // a failure here fails every Seek
    std::uint64_t failReadAt = ~0ull;  // the read that reaches here fails...
    HRESULT readFailure = E_FAIL;      // ...with this
};

ComPtr<IStream> ScriptedStream(const StreamScript& script);
