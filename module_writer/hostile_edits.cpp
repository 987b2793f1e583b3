/*
 * Turns valid modules from the module writer into altered ones by reading, patching and cutting
 * their bytes. The numeric helpers go through at(), so an offset beyond the end throws instead of
 * touching other memory.
 */
#include "hostile_edits.h"

#include <cstring>

namespace module_writer::hostile {

// Bytes 34 12 read as 0x1234.
std::uint32_t U16Le(const Bytes& b, std::size_t at)
{
    return b.at(at) | b.at(at + 1) << 8;
}

std::uint32_t U32Le(const Bytes& b, std::size_t at)
{
    return U16Le(b, at) | U16Le(b, at + 2) << 16;
}

// Higher bits are dropped: 0x12345 is stored as 45 23.
void PutU16Le(Bytes& b, std::size_t at, std::uint32_t value)
{
    b.at(at) = static_cast<std::uint8_t>(value);
    b.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

void PutU32Le(Bytes& b, std::size_t at, std::uint32_t value)
{
    PutU16Le(b, at, value & 0xFFFF);
    PutU16Le(b, at + 2, value >> 16);
}

void PutU16Be(Bytes& b, std::size_t at, std::uint32_t value)
{
    b.at(at) = static_cast<std::uint8_t>(value >> 8);
    b.at(at + 1) = static_cast<std::uint8_t>(value);
}

void Append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// The tag's terminating zero is not copied, so the byte after it keeps its value.
void PutTag(Bytes& b, std::size_t at, const char* tag)
{
    std::memcpy(b.data() + at, tag, std::strlen(tag));
}

// Works on a copy; with from 4 and count 2, the old byte 6 moves to 4.
Bytes Erase(const Bytes& b, std::size_t from, std::size_t count)
{
    Bytes out = b;
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(from),
              out.begin() + static_cast<std::ptrdiff_t>(from + count));
    return out;
}

Bytes Simple(ModuleFormat format)
{
    return WriteModule(SimpleModule(format, 8));
}

Bytes UnloopedSimple(ModuleFormat format)
{
    ModuleDescription description = SimpleModule(format, 8);
    description.samples[0].loopStart = -1;
    description.samples[0].loopEnd = -1;
    return WriteModule(description);
}

// A tempo of 300 is stored as 2C 01 when wide, but as 44 in one byte.
Bytes WithTempo(ModuleFormat format, std::size_t field, std::uint32_t tempo, bool wide)
{
    Bytes b = Simple(format);
    if (wide) {
        PutU16Le(b, field, tempo);
    } else {
        b.at(field) = static_cast<std::uint8_t>(tempo);
    }
    return b;
}

} // namespace module_writer::hostile
