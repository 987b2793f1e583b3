// The entry points every COM server of ours exports (DllMain, DllGetClassObject,
// DllCanUnloadNow, DllRegisterServer, DllUnregisterServer), defined once in
// com_server_entry_points.cpp over the factory table g_Templates. A server
// links them and defines the two functions below for the registry entries of
// its own, beside its COM classes.
#pragma once

#include <windows.h>

// Writes the server's own entries; called once its COM classes are
// registered, since the entries name them. Its result is DllRegisterServer's.
HRESULT RegisterServerEntries();

// Removes them; called before the COM classes are unregistered, and a failure
// leaves the classes registered. Its failure is DllUnregisterServer's.
HRESULT UnregisterServerEntries();
