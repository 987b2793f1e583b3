// The Sample Grabber's and the Null Renderer's class identifiers: strmiids
// defines them, but MinGW-w64's qedit.h does not declare them.
#pragma once

#include <windows.h>

EXTERN_C const CLSID CLSID_SampleGrabber;
EXTERN_C const CLSID CLSID_NullRenderer;
