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

// "[#######-------------]  0:21 / 0:42  elapsed 0:22". The bar is empty when
// the duration is unknown (0 or negative) and full from the duration on.
std::wstring ProgressLine(REFERENCE_TIME positionReference, REFERENCE_TIME durationReference,
                          REFERENCE_TIME elapsedReference, int barWidthCharacters);

// "  26:45 played  (looped playback: Ctrl+C stops)", for a stream without an
// end, whose position runs on past the module's length; "elapsed" in place of
// "played" when the position is unknown.
std::wstring LoopedProgressLine(REFERENCE_TIME positionReference, REFERENCE_TIME elapsedReference);

// "0x80004005".
std::wstring HresultText(HRESULT hr);

// "44100 Hz, 16-bit, stereo".
std::wstring PcmFormatText(const WAVEFORMATEX& format);

// A song message as lines that each begin with `indent` and end with a line
// break (empty lines stay empty). Modules end their lines with a carriage
// return, some with CR LF.
std::wstring IndentedLines(const std::wstring& text, const std::wstring& indent);
