#include "dll_entry.h"

#include <windows.h>

// C linkage: the C runtime's DLL startup calls DllMain by that name.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    return DllEntryPoint(module, reason, reserved);
}
