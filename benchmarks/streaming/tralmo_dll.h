// tralmo.dll loaded by its path, as an application's COM would load it, and
// its filters made through its own class factory (no registration needed).
#pragma once

#include "com_ptr.h"
#include "com_server_dll.h"

#include <windows.h>
#include <strmif.h>

#include <string>

class TralmoDll {
public:
    explicit TralmoDll(const std::wstring& path);

    // A new "Tralmo Source Filter"; it reads the settings as it is made.
    ComPtr<IBaseFilter> NewFilter();

private:
    ComServerDll dll_;
};
