// The filter's settings key, set aside while the benchmark runs (so that the
// user's settings play no part) and put back as it was afterwards.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

class StoredSettings {
public:
    StoredSettings();
    ~StoredSettings();
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;

    // For the filters made afterwards.
    static void Write(const char* name, DWORD value);
    // Back to the defaults.
    static void Clear();

private:
    struct Value {
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
    };
    bool existed_ = false;
    std::vector<std::pair<std::string, Value>> saved_;
};
