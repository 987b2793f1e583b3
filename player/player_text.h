// The texts of the player's display: times, the progress line, result codes.
#pragma once

#include <windows.h>
#include <mmreg.h>
#include <strmif.h>

#include <string>

// "m:ss", or "h:mm:ss" from an hour on; "?:??" for a negative (unknown) time.
// Every time the player shows is rounded to the nearest whole second, halves
// up: 0:29 is from 28.5 up to (not including) 29.5 seconds.
std::wstring TimeText(REFERENCE_TIME timeReference);

// TimeText of a length, or "unknown" when it is 0 or negative (a module
// loaded without measuring its length reports none).
std::wstring DurationText(REFERENCE_TIME durationReference);

// The progress line, for a terminal `columns` wide (0 or below: no limit),
// always leaving its last column free: "[#######-----]  0:21 / 0:42  elapsed
// 0:22" with a bar of up to 30 characters, full from the duration on; where
// not even 10 fit, "0:21 / 0:42  elapsed 0:22", then "0:21 / 0:42", then
// "0:21". With the duration unknown (0 or negative) there is no bar to fill:
// "0:21 played  elapsed 0:22", "0:21 played", "0:21".
std::wstring ProgressLine(REFERENCE_TIME positionReference, REFERENCE_TIME durationReference,
                          REFERENCE_TIME elapsedReference, int columns);

// "  26:45 played  (looped playback: Ctrl+C stops)", for a stream without an
// end, whose position runs on past the module's length; "elapsed" in place of
// "played" when the position is unknown. Narrower, "26:45 played  (looped)",
// then "26:45 played", fitted as ProgressLine is.
std::wstring LoopedProgressLine(REFERENCE_TIME positionReference, REFERENCE_TIME elapsedReference,
                                int columns);

// "0x80004005".
std::wstring HresultText(HRESULT hr);

// "44100 Hz, 16-bit, stereo".
std::wstring PcmFormatText(const WAVEFORMATEX& format);

// A song message as lines that each begin with `indent` and end with a line
// break (empty lines stay empty). Modules end their lines with a carriage
// return, some with CR LF.
std::wstring IndentedLines(const std::wstring& text, const std::wstring& indent);
