// Reading a module as the playback core reads it, and owners of what DUMB
// hands out: for the native programs and the sanitizer's. Header only and
// free of the C++ library's compiled code (no std::string), so that a
// MemorySanitizer build sees every byte it passes as written.
#pragma once

#include <dumb.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

struct DuhUnloader {
    void operator()(DUH* duh) const { unload_duh(duh); }
};
using DuhHandle = std::unique_ptr<DUH, DuhUnloader>;

struct SigrendererEnder {
    void operator()(DUH_SIGRENDERER* renderer) const { duh_end_sigrenderer(renderer); }
};
using SigrendererHandle = std::unique_ptr<DUH_SIGRENDERER, SigrendererEnder>;

// The module in `bytes` as the first of DUMB's readers that accepts it
// reads it, in the playback core's order, quick (no length) or full; null
// when none does.
inline DuhHandle ReadModule(const std::vector<char>& bytes, bool measureLength)
{
    using Reader = DUH* (*)(DUMBFILE * file);
    static constexpr Reader kFullReaders[] = {&read_duh, &dumb_read_it, &dumb_read_xm, &dumb_read_s3m,
                                              &dumb_read_mod};
    static constexpr Reader kQuickReaders[] = {&read_duh, &dumb_read_it_quick, &dumb_read_xm_quick,
                                               &dumb_read_s3m_quick, &dumb_read_mod_quick};
    if (bytes.empty()) {
        return DuhHandle();
    }
    const Reader* readers = measureLength ? kFullReaders : kQuickReaders;
    for (std::size_t i = 0; i < std::size(kFullReaders); ++i) {
        DUMBFILE* file = dumbfile_open_memory(bytes.data(), static_cast<long>(bytes.size()));
        if (file == nullptr) {
            return DuhHandle();
        }
        DuhHandle duh(readers[i](file));
        dumbfile_close(file);
        if (duh) {
            return duh;
        }
    }
    return DuhHandle();
}
