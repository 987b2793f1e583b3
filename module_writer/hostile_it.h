// Malformed Impulse Tracker modules, one function a case.
#pragma once

#include "hostile_edits.h"

#include <cstddef>
#include <cstdint>

namespace module_writer::hostile {

// The case table hands this to WithTempo too.
constexpr std::size_t kItTempo = 0x33; // header field, one byte

Bytes ItEnvelopeNodes();
Bytes ItWithSampleRate(std::uint32_t rate);
Bytes ItCompressedStereo(bool sixteenBit);
Bytes ItTwoEventsOnOneChannel();
Bytes ItPatternEntryCutOff();
Bytes ItMidiMacroOfZs();
Bytes ItMidiFlagsDisagree();
Bytes ItOldFormatInstrument();
Bytes ItPatternsWithoutRows();
Bytes ItSampleLengthHuge(bool compressed);
Bytes ItCompressedBlockRunsDry();
Bytes ItCompressedWidthZero();
Bytes ItOffsetsFarApart();
Bytes ItHardPannedFullScale();
Bytes ItShortLoopAtTheLargestStep();
Bytes ItShortPingPongLoopsAtTempo1();
Bytes ItKeyOffWhileASustainLoopPlaysBackwards();
Bytes ItEndsInMidiMacrosBeforeTheLargestOffset();
// `quality` must be 0, 1 or 2: zero bytes are appended until the file size modulo 3 equals it, a
// remainder no other value can match.
Bytes ItStereoSampleAtTheLargestStep(int quality);
// The size must also leave 180 to 191 modulo 192, so `quality` 2 ends on 182.
Bytes ItLongSampleAtTheSmallestStep(std::uint32_t rate, bool sixteenBit, int quality);

} // namespace module_writer::hostile
