// The topology that plays a media source's first stream to the streaming
// audio renderer: what a media session needs to play a module.
#pragma once

#include "com_ptr.h"

#include <windows.h>
#include <mfidl.h>

HRESULT MakeAudioRendererTopology(IMFMediaSource* source, ComPtr<IMFTopology>& topology);
