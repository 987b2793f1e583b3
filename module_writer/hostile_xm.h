// Malformed FastTracker II modules, one function a case.
#pragma once

#include "hostile_edits.h"

#include <cstddef>
#include <cstdint>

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

} // namespace module_writer::hostile
