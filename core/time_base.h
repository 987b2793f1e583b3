// The three clocks of playback and their conversions, in integer arithmetic:
//   module time    - signed 32-bit count of 1/65536 s, DUMB's positions and lengths;
//   reference time - signed 64-bit count of 100 ns (REFERENCE_TIME);
//   frames         - signed 64-bit count of sample frames produced.
// Module and reference time are converted with the integer factor 152, not
// the exact 152.587890625, so media times run about 0.39 % slower than
// sample times for the same audio.
#pragma once

#include <windows.h>

#include <cassert>
#include <cstdint>

// As the DirectShow headers define it, without pulling them in.
#ifndef REFERENCE_TIME_DEFINED
#define REFERENCE_TIME_DEFINED
typedef LONGLONG REFERENCE_TIME;
#endif

namespace time_base {

constexpr std::int64_t kReferencePerModule = 152;
constexpr std::int64_t kReferencePerSecond = 10000000;

// -1 (no renderer, or a length not measured) becomes -152.
constexpr REFERENCE_TIME ModuleToReference(std::int32_t module)
{
    return static_cast<std::int64_t>(module) * kReferencePerModule;
}

// Truncates toward zero; the low 32 bits of the quotient are the result.
constexpr std::int32_t ReferenceToModule(REFERENCE_TIME reference)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(reference / kReferencePerModule));
}

// frames * 10000000 / sampleRate, truncated toward zero. The product stays
// in range up to about 9.2e11 frames (242 days at 44100 Hz).
inline REFERENCE_TIME SamplesToReference(std::int64_t frames, std::int32_t sampleRate)
{
    assert(sampleRate > 0);
    return frames * kReferencePerSecond / static_cast<std::int64_t>(sampleRate);
}

} // namespace time_base
