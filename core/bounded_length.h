// A module's length, measured as DUMB's full readers measure it, but given up
// once a deadline passes: for callers that must answer quickly whatever the
// module (a shell's window thread, a search indexer), where a module that
// never ends can take a second's work to measure.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

struct DUH;

// The length of `duh` up to its first loop, in module time: the value DUMB's
// full readers give it, for a module read by a quick reader. Nothing when
// `deadline` passes before the measurement ends, or when `duh` is no module
// of DUMB's tracker formats (or null). The deadline is looked at after each
// half minute of the song measured: a module shorter than that is measured
// whatever the deadline. Where the song's flow alone cannot tell the length,
// DUMB plays it through silently, and keeps the seeking checkpoints it made
// on the way in `duh`.
std::optional<std::int32_t> MeasureLengthBefore(DUH* duh, std::chrono::steady_clock::time_point deadline);
