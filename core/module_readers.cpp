/*
 * Runs a module's bytes through a fixed list of DUMB loaders until one returns a DUH. The memory
 * entry point only wraps its pointer and size in a MemoryModule and hands the general one an
 * opener for it, so a module on disk and one in memory share the same loop.
 */
#include "module_readers.h"

#include <dumb.h>

#include <climits>
#include <memory>

namespace {

using Reader = DUH* (*)(DUMBFILE* file);

constexpr Reader kFullReaders[] = {&read_duh, &dumb_read_it, &dumb_read_xm, &dumb_read_s3m, &dumb_read_mod};
constexpr Reader kQuickReaders[] = {&read_duh, &dumb_read_it_quick, &dumb_read_xm_quick, &dumb_read_s3m_quick,
                                    &dumb_read_mod_quick};

struct DumbFileCloser {
    void operator()(DUMBFILE* file) const { dumbfile_close(file); }
};
using DumbFileHandle = std::unique_ptr<DUMBFILE, DumbFileCloser>;

template <std::size_t count>
DuhHandle ReadWithFirstOf(const Reader (&readers)[count], DumbFileOpener open, const void* source)
{
    for (Reader reader : readers) {
        // A loader that refuses the module has already moved the read position, so each gets a
        // newly opened file, closed at the end of its pass.
        DumbFileHandle file(open(source));
        if (!file) {
            // A failed open ends the whole search; only a loader's refusal leads on to the next
            // one.
            return DuhHandle();
        }
        DuhHandle duh(reader(file.get()));
        if (duh) {
            return duh;
        }
    }
    return DuhHandle();
}

struct MemoryModule {
    const char* Data;
    long SizeBytes;
};

DUMBFILE* OpenMemory(const void* module)
{
    const MemoryModule* memory = static_cast<const MemoryModule*>(module);
    return dumbfile_open_memory(memory->Data, memory->SizeBytes);
}

} // namespace

DuhHandle ReadWithFirstAccepting(bool measureLength, DumbFileOpener open, const void* source)
{
    return measureLength ? ReadWithFirstOf(kFullReaders, open, source)
                         : ReadWithFirstOf(kQuickReaders, open, source);
}

DuhHandle ReadMemoryWithFirstAccepting(bool measureLength, const void* data, std::size_t sizeBytes)
{
    // DUMB's memory file counts its size in a long.
    if (data == nullptr || sizeBytes == 0 || sizeBytes > static_cast<std::size_t>(LONG_MAX)) {
        return DuhHandle();
    }
    // A local is enough, as the opener is called only during this call.
    const MemoryModule module = {static_cast<const char*>(data), static_cast<long>(sizeBytes)};
    return ReadWithFirstAccepting(measureLength, &OpenMemory, &module);
}
