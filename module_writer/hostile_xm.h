// Malformed FastTracker II modules, one function a case.
#pragma once

#include "hostile_edits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace module_writer::hostile {

constexpr std::size_t kXmTempo = 78; // header field (BPM), two bytes

Bytes XmKeyOffAfterUnknownInstrument();
Bytes XmPatternEntryCutOff();
Bytes XmPatternsWithoutRows();
Bytes XmSampleLengthHuge();
Bytes XmInstrumentHeaderShort();
Bytes XmInstrumentHeaderSize(std::uint32_t size);
Bytes XmLoadFailsAfterASample();
Bytes XmLoopPastTheLongRange();
// A key-off after a row that names an instrument without samples.
Bytes XmKeyOffAfterAnInstrumentWithoutSamples();
// A note byte past the 96 notes and the key-off.
Bytes XmNoteAboveTheKeyboard();

// Malformed variants of a small module, named for their edits: notes
// without instruments and with one the module lacks, instruments that map
// to no sample, envelopes of zero or one point, samples of zero and one
// frame, loops past the end.
std::vector<std::pair<std::string, Bytes>> XmMalformedVariants();

} // namespace module_writer::hostile
