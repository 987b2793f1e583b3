// The stream's one media type: uncompressed PCM in a given format.
#pragma once

#include <windows.h>
#include <mfidl.h>
#include <mmreg.h>

// A new media type for `wave`, a PCM format (PcmWaveFormat).
HRESULT CreatePcmMediaType(const WAVEFORMATEX& wave, IMFMediaType** type);
