// The three clocks of playback and their conversions, in integer arithmetic:
//   module time    - signed 32-bit count of 1/65536 s, DUMB's positions and lengths;
//   reference time - signed 64-bit count of 100 ns (REFERENCE_TIME);
//   frames         - signed 64-bit count of sample frames produced.
// Reference time comes in two kinds, which must not be mixed:
//   media time - the DirectShow filter's, module time times the integer 152
//                (ModuleToReference, ReferenceToModule), not the exact
//                152.587890625, so it runs about 0.39 % slower than the audio;
//   play time  - everything else's (the Media Foundation source, the property
//                handler, the player), module time times exactly 10^7 / 65536
//                (ModuleToPlayReference, PlayReferenceToModule), the clock the
//                audio itself keeps.
#pragma once

#include <windows.h>

#include <cassert>
#include <cstdint>
#include <limits>

// As the DirectShow headers define it, without pulling them in.
#ifndef REFERENCE_TIME_DEFINED
#define REFERENCE_TIME_DEFINED
typedef LONGLONG REFERENCE_TIME;
#endif

namespace time_base {

constexpr std::int64_t kMediaReferencePerModule = 152;
constexpr std::int64_t kReferencePerSecond = 10000000;
constexpr std::int64_t kModulePerSecond = 65536;
// 10^7 / 65536 in lowest terms.
constexpr std::int64_t kPlayReferenceNumerator = 78125;
constexpr std::int64_t kPlayModuleDenominator = 512;
static_assert(kReferencePerSecond * kPlayModuleDenominator == kModulePerSecond * kPlayReferenceNumerator);

// Rounds toward negative infinity; `denominator` > 0.
constexpr std::int64_t FloorDivide(std::int64_t numerator, std::int64_t denominator)
{
    const std::int64_t quotient = numerator / denominator;
    return quotient * denominator > numerator ? quotient - 1 : quotient;
}

// -1 (no renderer, or a length not measured) becomes -152.
constexpr REFERENCE_TIME ModuleToReference(std::int32_t module)
{
    return static_cast<std::int64_t>(module) * kMediaReferencePerModule;
}

// Truncates toward zero; the low 32 bits of the quotient are the result.
constexpr std::int32_t ReferenceToModule(REFERENCE_TIME reference)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(reference / kMediaReferencePerModule));
}

// Play time: module * 10^7 / 65536 = module * 78125 / 512, to the nearest
// 100 ns, halves rounded up (toward positive infinity). Exact for every
// module time (the product stays below 2^48).
constexpr REFERENCE_TIME ModuleToPlayReference(std::int32_t module)
{
    return FloorDivide(static_cast<std::int64_t>(module) * kPlayReferenceNumerator + kPlayModuleDenominator / 2,
                       kPlayModuleDenominator);
}

// The module time nearest to a play time (reference * 512 / 78125; it is
// never halfway), held to the range of module time. Any play time that
// ModuleToPlayReference gave converts back to the module time it came from,
// since one module unit spans more than 152 reference units.
constexpr std::int32_t PlayReferenceToModule(REFERENCE_TIME reference)
{
    // Split first, so that no product can overflow: reference = whole * 78125 + part.
    const std::int64_t whole = FloorDivide(reference, kPlayReferenceNumerator);
    const std::int64_t part = reference - whole * kPlayReferenceNumerator;
    const std::int64_t module =
        whole * kPlayModuleDenominator +
        FloorDivide(part * 2 * kPlayModuleDenominator + kPlayReferenceNumerator, 2 * kPlayReferenceNumerator);
    if (module > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (module < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(module);
}

// frames * 10000000 / sampleRate, truncated toward zero. The product stays
// in range up to about 9.2e11 frames (242 days at 44100 Hz).
inline REFERENCE_TIME SamplesToReference(std::int64_t frames, std::int32_t sampleRate)
{
    assert(sampleRate > 0);
    return frames * kReferencePerSecond / static_cast<std::int64_t>(sampleRate);
}

} // namespace time_base
