// The one scenario of a front end's write-back, for the filter and the media
// source alike: Volume 50 and ItMaxToMix 300 stored before it is made, Volume
// changed to 7 behind its back while it lives; once it has gone, the key holds
// its own nine values, bounded (the voices at 256), as REG_DWORDs.
#pragma once

#include "settings_key.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace settings_write_back {

// Before the front end is made.
inline void StoreTheValuesBefore()
{
    SettingsKeySandbox::WriteDword("Volume", 50);
    SettingsKeySandbox::WriteDword("ItMaxToMix", 300);
}

// While it lives.
inline void ChangeTheVolumeBehindItsBack()
{
    SettingsKeySandbox::WriteDword("Volume", 7);
}

// Success while the key still holds what was changed behind its back.
inline ::testing::AssertionResult NothingWrittenYet()
{
    const std::optional<DWORD> volume = SettingsKeySandbox::ReadDword("Volume");
    if (volume == 7u) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "Volume is " << (volume ? std::to_string(*volume) : "gone")
                                         << ", not the 7 written behind the front end's back";
}

// Success when the key holds what the front end must write back once it has
// gone, written out here rather than taken from the product's table.
inline ::testing::AssertionResult WrittenBack()
{
    const std::pair<const char*, DWORD> expected[] = {
        {"SampleRate", 44100},    {"ItMaxToMix", 256},  {"Volume", 50},
        {"ResamplingQuality", 2}, {"BufferSize", 4096}, {"InitialRunthrough", 1},
        {"LoopedPlayback", 0},    {"Mono", 0},          {"8Bit", 0},
    };
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool wrong = false;
    for (const auto& [name, value] : expected) {
        const std::optional<RegistryValue> stored = SettingsKeySandbox::ReadValue(name);
        DWORD number = 0;
        if (stored && stored->type == REG_DWORD && stored->data.size() == 4) {
            std::memcpy(&number, stored->data.data(), 4);
            if (number == value) {
                continue;
            }
        }
        if (!wrong) {
            result = ::testing::AssertionFailure() << "written back wrong:";
            wrong = true;
        }
        result << " " << name << " ";
        if (!stored) {
            result << "missing";
        } else if (stored->type != REG_DWORD || stored->data.size() != 4) {
            result << "of type " << stored->type << " and " << stored->data.size() << " bytes";
        } else {
            result << number;
        }
        result << " (expected " << value << ");";
    }
    return result;
}

} // namespace settings_write_back
