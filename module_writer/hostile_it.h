// Malformed Impulse Tracker modules, one function a case.
#pragma once

#include "hostile_edits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
Bytes ItStereoSampleAtTheLargestStep(int quality);
Bytes ItLongSampleAtTheSmallestStep(std::uint32_t rate, bool sixteenBit, int quality);
// Two notes on one channel in one row, the instrument's new-note action
// (0 cut, 1 continue, 2 note off, 3 fade) sending the first to the
// background before its first tick ends.
Bytes ItTwoNotesInOneRow(int newNoteAction);

// Malformed variants of a small module, named for their edits: every
// new-note action with two notes on one channel in one row, notes without
// instruments, instruments that map to no sample, envelopes of zero or one
// node, samples of zero and one frame, loops past the end.
std::vector<std::pair<std::string, Bytes>> ItMalformedVariants();

} // namespace module_writer::hostile
