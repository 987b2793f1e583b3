// The settings a pin reads from HKCU\Software\Corvane\Tralmo when it is
// created and writes back when it is destroyed.
#include "settings_key.h"
#include "stored_settings_playback.h"

#include <gtest/gtest.h>

#include <dumb.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The order matters: FieldsOf lists the fields in the same order, the tests compare the two lists
// position by position, and the reading tests use the same index into SettingsReading::stored.
const char* const kValueNames[] = {"SampleRate",        "ItMaxToMix", "Volume",
                                   "ResamplingQuality", "BufferSize", "InitialRunthrough",
                                   "LoopedPlayback",    "Mono",       "8Bit"};

// Flattens the settings into a list, so that one EXPECT_EQ compares all nine and a failure prints
// them. Must keep the order of kValueNames.
std::vector<std::int32_t> FieldsOf(const FilterSettings& s)
{
    return {s.SampleRate,        s.ItMaxToMix,     s.Volume, s.ResamplingQuality, s.BufferSize,
            s.InitialRunthrough, s.LoopedPlayback, s.Mono,   s.EightBit};
}

// The nine values as stored, each required to be a four-byte REG_DWORD.
std::vector<std::int32_t> StoredValues()
{
    std::vector<std::int32_t> values;
    for (const char* name : kValueNames) {
        const auto value = SettingsKeySandbox::ReadValue(name);
        EXPECT_TRUE(value.has_value()) << name;
        if (!value) {
            // A placeholder keeps the later values at their own positions; the missing one has
            // already been reported above.
            values.push_back(0);
            continue;
        }
        EXPECT_EQ(value->type, static_cast<DWORD>(REG_DWORD)) << name;
        EXPECT_EQ(value->data.size(), 4u) << name;
        std::int32_t stored = 0;
        // The size check above does not stop the test, so the copy is limited to what both sides
        // hold. A two-byte value fills the low two bytes of the zeroed integer.
        std::memcpy(&stored, value->data.data(), std::min<std::size_t>(value->data.size(), sizeof stored));
        values.push_back(stored);
    }
    return values;
}

RegistryValue Raw(DWORD type, std::vector<BYTE> data)
{
    return RegistryValue{type, std::move(data)};
}

// GoogleTest makes a new fixture object for each test, so each one starts without the key, and the
// user's own values return when the fixture is destroyed.
class SettingsRegistry : public ::testing::Test {
protected:
    SettingsKeySandbox sandbox_;
};

// The inner scope ends the object's life before the last check: creation must leave the key
// missing, and destruction must write all nine defaults.
TEST_F(SettingsRegistry, MissingKeyGivesDefaultsAndDestructionCreatesIt)
{
    ASSERT_FALSE(SettingsKeySandbox::KeyExists());
    const std::vector<std::int32_t> defaults = {44100, 256, 100, 2, 4096, 1, 0, 0, 0};
    {
        StoredSettingsPlayback state;
        EXPECT_EQ(FieldsOf(state.SettingsInForce()), defaults);
        EXPECT_EQ(state.Derived().Channels, 2);
        EXPECT_EQ(state.Derived().Bits, 16);
        EXPECT_EQ(state.Derived().VolumeFactor, 1.0f);
        // Delta is 65536 divided by the sample rate, about 1.486 at 44100.
        EXPECT_EQ(state.Derived().Delta, static_cast<float>(65536.0 / 44100));
        EXPECT_FALSE(SettingsKeySandbox::KeyExists()) << "read only at creation";
    }
    EXPECT_EQ(StoredValues(), defaults);
}

// A stored value, what the pin runs with, and what it writes back.
struct StoredCase {
    const char* name;
    DWORD stored;
    // A pointer to member, so that one loop can set a different field of the expected settings for
    // each row.
    std::int32_t FilterSettings::*field;
    std::int32_t used;
};

// Each row stores a single value, then checks both the settings in force and what is written back.
// The other eight must stay at their defaults.
TEST_F(SettingsRegistry, StoredValuesAreBoundedAndWrittenBack)
{
    // Three values are bounded: 300 voices become 256 and -5 becomes 1, a quality of 5 becomes 2,
    // and a rate of 0 falls back to 44100 while a huge one stops at 768000. The rest pass through
    // as stored, so a BufferSize of -1 and a Mono of 7 are written back unchanged.
    const StoredCase cases[] = {
        {"ItMaxToMix", 0, &FilterSettings::ItMaxToMix, 1},
        {"ItMaxToMix", static_cast<DWORD>(-5), &FilterSettings::ItMaxToMix, 1},
        {"ItMaxToMix", 300, &FilterSettings::ItMaxToMix, 256},
        {"ItMaxToMix", 64, &FilterSettings::ItMaxToMix, 64},
        {"ResamplingQuality", 5, &FilterSettings::ResamplingQuality, 2},
        {"ResamplingQuality", static_cast<DWORD>(-1), &FilterSettings::ResamplingQuality, 0},
        {"SampleRate", 0, &FilterSettings::SampleRate, 44100},
        {"SampleRate", 22050, &FilterSettings::SampleRate, 22050},
        {"SampleRate", 0x7FFFFFFF, &FilterSettings::SampleRate, 768000},
        {"Volume", 250, &FilterSettings::Volume, 250},
        {"BufferSize", static_cast<DWORD>(-1), &FilterSettings::BufferSize, -1},
        {"InitialRunthrough", 0, &FilterSettings::InitialRunthrough, 0},
        {"LoopedPlayback", 3, &FilterSettings::LoopedPlayback, 3},
        {"Mono", 7, &FilterSettings::Mono, 7},
        {"8Bit", 2, &FilterSettings::EightBit, 2},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " stored as " +
                     std::to_string(static_cast<std::int32_t>(c.stored)));
        // The previous row's object wrote all nine values on destruction; without this they would
        // be read here as stored settings.
        SettingsKeySandbox::DeleteKey();
        SettingsKeySandbox::WriteDword(c.name, c.stored);
        FilterSettings expected;
        expected.*c.field = c.used;
        {
            StoredSettingsPlayback state;
            EXPECT_EQ(FieldsOf(state.SettingsInForce()), FieldsOf(expected));
        }
        EXPECT_EQ(StoredValues(), FieldsOf(expected));
    }
}

// Any nonzero number switches these on, not just 1. One channel of 8 bits makes a block of one
// byte, hence the BlockAlign of 1.
TEST_F(SettingsRegistry, SwitchesStoredOddlyStillSwitch)
{
    SettingsKeySandbox::WriteDword("Mono", 7);
    SettingsKeySandbox::WriteDword("8Bit", 2);
    StoredSettingsPlayback state;
    EXPECT_EQ(state.Derived().Channels, 1);
    EXPECT_EQ(state.Derived().Bits, 8);
    EXPECT_EQ(state.BlockAlign(), 1);
}

TEST_F(SettingsRegistry, ValuesNotFourBytesLongKeepTheirDefaults)
{
    // A text longer than four bytes first: the values read after it must
    // still be read.
    SettingsKeySandbox::WriteValue("SampleRate", Raw(REG_SZ, {'4', '8', '0', '0', '0', 0}));
    SettingsKeySandbox::WriteDword("ItMaxToMix", 64);
    SettingsKeySandbox::WriteValue("Volume", Raw(REG_BINARY, {50, 0}));
    // Four bytes of any type count as a 32-bit integer.
    SettingsKeySandbox::WriteValue("ResamplingQuality", Raw(REG_BINARY, {1, 0, 0, 0}));
    // Eight bytes whose first four would read as 256. The expected settings keep the default
    // BufferSize, so a long value must not be cut down to its first half.
    SettingsKeySandbox::WriteValue("BufferSize", Raw(REG_BINARY, {0, 1, 0, 0, 0, 0, 0, 0}));
    SettingsKeySandbox::WriteDword("8Bit", 1);

    FilterSettings expected;
    expected.ItMaxToMix = 64;
    expected.ResamplingQuality = 1;
    expected.EightBit = 1;
    {
        StoredSettingsPlayback state;
        EXPECT_EQ(FieldsOf(state.SettingsInForce()), FieldsOf(expected));
    }
    EXPECT_EQ(StoredValues(), FieldsOf(expected)) << "every value is rewritten as a REG_DWORD";
}

// Nine texts are each stored under all nine names. Whatever their length, they must be reported as
// present but not taken, and the settings must equal the defaults.
TEST_F(SettingsRegistry, TextsOfEveryLengthCountAsMissing)
{
    // As a wide-character writer such as reg.exe stores them; read through
    // the ANSI calls, three characters and the terminator are four bytes.
    struct TextCase {
        DWORD type;
        std::wstring text;
    };
    const TextCase cases[] = {{REG_SZ, L""},          {REG_SZ, L"1"},         {REG_SZ, L"15"},
                              {REG_SZ, L"150"},       {REG_SZ, L"1500"},      {REG_EXPAND_SZ, L"150"},
                              {REG_EXPAND_SZ, L"15"}, {REG_MULTI_SZ, L"15"}, {REG_MULTI_SZ, L"1"}};
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " of " + std::to_string(c.text.size()));
        SettingsKeySandbox::DeleteKey();
        // The terminator is added by hand because the size passed to the registry must include it.
        // L"15" becomes three wide characters, six bytes.
        std::wstring stored = c.text + L'\0';
        // A REG_MULTI_SZ list ends with an additional null after the last string's own terminator.
        if (c.type == REG_MULTI_SZ) {
            stored += L'\0';
        }
        std::vector<BYTE> bytes(stored.size() * sizeof(wchar_t));
        std::memcpy(bytes.data(), stored.data(), bytes.size());
        for (const char* name : kValueNames) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\Tralmo", 0, nullptr, 0, KEY_WRITE,
                                      nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            // The names are plain ASCII, so widening them character by character is enough. The
            // wide call is needed because WriteValue goes through the ANSI one, which would take
            // these bytes for ANSI text.
            const std::wstring wideName(name, name + std::strlen(name));
            EXPECT_EQ(RegSetValueExW(key, wideName.c_str(), 0, c.type, bytes.data(),
                                     static_cast<DWORD>(bytes.size())),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        // Read before the playback object exists, since its destruction replaces the texts with
        // numbers.
        const SettingsReading reading = ReadSettings(FilterSettings());
        for (std::size_t i = 0; i < kSettingsValueCount; ++i) {
            EXPECT_TRUE(reading.stored[i].present) << kValueNames[i];
            EXPECT_FALSE(reading.stored[i].taken) << kValueNames[i];
        }
        const StoredSettingsPlayback state;
        EXPECT_EQ(FieldsOf(state.SettingsInForce()), FieldsOf(FilterSettings()));
        EXPECT_EQ(state.Derived().VolumeFactor, 1.0f);
    }
}

// Calls ReadSettings directly, without a playback object, to check what it reports for each value
// besides the settings that result.
TEST_F(SettingsRegistry, ReadingTellsHowEachValueWasStored)
{
    SettingsKeySandbox::WriteValue("SampleRate", Raw(REG_SZ, {'4', '8', '0', '0', '0', 0}));
    SettingsKeySandbox::WriteDword("ItMaxToMix", 64);
    SettingsKeySandbox::WriteValue("Volume", Raw(REG_BINARY, {50, 0}));
    SettingsKeySandbox::WriteValue("ResamplingQuality", Raw(REG_BINARY, {1, 0, 0, 0}));
    struct Expected {
        bool present;
        DWORD type;
        DWORD sizeBytes;
        bool taken;
    };
    // In the order of kValueNames. The first size is 6 because the five digits are followed by a
    // terminator; only the two four-byte values are taken.
    const Expected expected[] = {{true, REG_SZ, 6, false},
                                 {true, REG_DWORD, 4, true},
                                 {true, REG_BINARY, 2, false},
                                 {true, REG_BINARY, 4, true}};
    const SettingsReading reading = ReadSettings(FilterSettings());
    ASSERT_TRUE(reading.keyOpened);
    for (std::size_t i = 0; i < kSettingsValueCount; ++i) {
        SCOPED_TRACE(kValueNames[i]);
        const StoredValueReading& found = reading.stored[i];
        // The names after the first four were not stored, so they must be reported as absent, with
        // type REG_NONE and size 0.
        const Expected e = i < std::size(expected) ? expected[i] : Expected{false, REG_NONE, 0, false};
        EXPECT_EQ(found.present, e.present);
        EXPECT_EQ(found.type, e.type);
        EXPECT_EQ(found.sizeBytes, e.sizeBytes);
        EXPECT_EQ(found.taken, e.taken);
    }
    FilterSettings settings;
    settings.ItMaxToMix = 64;
    settings.ResamplingQuality = 1;
    EXPECT_EQ(FieldsOf(reading.values), FieldsOf(settings));
}

// The object reads 80 and the key is changed to 20 while it lives. Destruction writes its own
// record, not the key's current content, so 80 is back afterwards.
TEST_F(SettingsRegistry, DestructionOverwritesChangesMadeMeanwhile)
{
    SettingsKeySandbox::WriteDword("Volume", 80);
    {
        const StoredSettingsPlayback state;
        SettingsKeySandbox::WriteDword("Volume", 20);
    }
    const auto volume = SettingsKeySandbox::ReadValue("Volume");
    ASSERT_TRUE(volume.has_value());
    EXPECT_EQ(volume->data, (std::vector<BYTE>{80, 0, 0, 0}));
}

// DUMB keeps these two settings in global variables, so creating the second object changes them
// while the first is still alive. Only the record inside the first object still says 16.
TEST_F(SettingsRegistry, PinCreatedLastSetsDumbGlobalsForAll)
{
    SettingsKeySandbox::WriteDword("ItMaxToMix", 16);
    SettingsKeySandbox::WriteDword("ResamplingQuality", 0);
    StoredSettingsPlayback first;
    EXPECT_EQ(dumb_it_max_to_mix, 16);
    EXPECT_EQ(dumb_resampling_quality, 0);

    SettingsKeySandbox::WriteDword("ItMaxToMix", 32);
    SettingsKeySandbox::WriteDword("ResamplingQuality", 1);
    StoredSettingsPlayback second;
    EXPECT_EQ(dumb_it_max_to_mix, 32);
    EXPECT_EQ(dumb_resampling_quality, 1);
    EXPECT_EQ(first.SettingsInForce().ItMaxToMix, 16) << "each pin keeps its own record";
}

} // namespace
