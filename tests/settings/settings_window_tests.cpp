// The settings window through its real controls, with the registry read
// afterwards; and what a filter and a media source made after saving deliver.
#include "find_pin.h"
#include "media_type.h"
#include "mf_test_support.h"
#include "module_source_filter_clsid.h"
#include "module_writer.h"
#include "program_run.h"
#include "registry_key.h"
#include "settings_key.h"
#include "settings_resource.h"
#include "settings_window.h"
#include "temp_folder.h"
#include "tralmo_registration.h"

#include <gtest/gtest.h>

#include <dshow.h>
#include <mfapi.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <utility>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Drives the settings program through its window and compares the registry key it leaves, value by
// value, with the key expected. A typical test stores some values, opens a SettingsWindow, acts on
// its controls, waits for it to close, and then compares Snapshot() with WrittenByTheFilter() or
// with a snapshot taken earlier. The tests at the end create a filter and a media source in this
// process and check the format they offer. This environment must set up the private desktop before
// the first test, because SettingsWindow starts its program there and looks for the dialog on the
// calling thread's desktop.
class OwnDesktop : public ::testing::Environment {
public:
    void SetUp() override { UseDesktopOfOurOwn(); }
    void TearDown() override { ForgetDesktopOfOurOwn(); }
};
// The initializer runs before main, so the environment is registered before the tests start; the
// constant exists only for that. GoogleTest owns the object and deletes it.
const ::testing::Environment* const kOwnDesktop = ::testing::AddGlobalTestEnvironment(new OwnDesktop);

// Has to name the same key that SettingsKeySandbox reads and deletes: tests write here directly
// and then compare through Snapshot().
constexpr char kKeyPath[] = "Software\\Corvane\\Tralmo";

// The type and the raw bytes count as well as the name, so a 64 stored as REG_BINARY differs from
// the same four bytes stored as REG_DWORD.
struct StoredValue {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    bool operator==(const StoredValue& other) const
    {
        return name == other.name && type == other.type && data == other.data;
    }
};

// The whole settings key: whether it exists, and each value, by name.
struct KeySnapshot {
    // Tells a missing key from an empty one. Neither has values, but a test that expects nothing
    // to be written must notice a key that was created.
    bool exists = false;
    std::vector<StoredValue> values;
    bool operator==(const KeySnapshot& other) const
    {
        return exists == other.exists && values == other.values;
    }
};

// GoogleTest prints both sides of a failed comparison through this operator. A Volume of 50 reads
// "Volume type 4: 50 0 0 0; ", REG_DWORD being type 4.
std::ostream& operator<<(std::ostream& out, const KeySnapshot& snapshot)
{
    if (!snapshot.exists) {
        return out << "(no key)";
    }
    for (const StoredValue& value : snapshot.values) {
        out << value.name << " type " << value.type << ":";
        for (const BYTE byte : value.data) {
            // Without the cast a BYTE would be printed as a character.
            out << " " << static_cast<int>(byte);
        }
        out << "; ";
    }
    return out;
}

// Sorts by name, so that the order in which values are read does not matter. WrittenByTheFilter
// sorts the same way, which the element-by-element comparison of the two relies on.
KeySnapshot Snapshot()
{
    KeySnapshot snapshot;
    snapshot.exists = SettingsKeySandbox::KeyExists();
    for (const auto& [name, value] : SettingsKeySandbox::ReadAllValues()) {
        snapshot.values.push_back({name, value.type, value.data});
    }
    std::sort(snapshot.values.begin(), snapshot.values.end(),
              [](const StoredValue& a, const StoredValue& b) { return a.name < b.name; });
    return snapshot;
}

// The bytes in the machine's own order, as a REG_DWORD holds them: 64 gives 64, 0, 0, 0 on a
// little-endian machine.
std::vector<BYTE> DwordBytes(DWORD value)
{
    std::vector<BYTE> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// The key as the filter writes it back: its nine REG_DWORD values, the
// defaults with `changes` over them.
KeySnapshot WrittenByTheFilter(const std::map<std::string, DWORD>& changes = {})
{
    std::map<std::string, DWORD> values = {
        {"SampleRate", 44100},    {"ItMaxToMix", 256},  {"Volume", 100},
        {"ResamplingQuality", 2}, {"BufferSize", 4096}, {"InitialRunthrough", 1},
        {"LoopedPlayback", 0},    {"Mono", 0},          {"8Bit", 0},
    };
    for (const auto& [name, value] : changes) {
        // Replaces the default of a known name. A misspelt name would add a tenth value, and the
        // comparison would then fail instead of passing unnoticed.
        values[name] = value;
    }
    KeySnapshot snapshot;
    snapshot.exists = true;
    for (const auto& [name, value] : values) {
        snapshot.values.push_back({name, REG_DWORD, DwordBytes(value)});
    }
    std::sort(snapshot.values.begin(), snapshot.values.end(),
              [](const StoredValue& a, const StoredValue& b) { return a.name < b.name; });
    return snapshot;
}

void Store(const std::map<std::string, DWORD>& values)
{
    for (const auto& [name, value] : values) {
        SettingsKeySandbox::WriteDword(name, value);
    }
}

// Each test has its own settings_, made before the body and destroyed after it. Windows are locals
// of the test body, so they are gone by the time it is destroyed.
class SettingsWindowTest : public ::testing::Test {
protected:
    SettingsKeySandbox settings_;
};

// One edit through the controls and the one value it must change; the other eight must come out as
// the defaults.
struct RoundTripCase {
    const char* what;
    std::function<void(const SettingsWindow&)> change;
    const char* valueName;
    DWORD stored;
};

// Each row starts without a key, makes one edit and saves with OK. The key must then hold nine
// values, not just the edited one: for "voices", ItMaxToMix is 64 beside eight defaults. A second
// window opened on that result is closed with OK and must leave it as it is, so loading and saving
// have to agree.
TEST_F(SettingsWindowTest, EachSettingIsSavedAsTheFilterWritesItAndReadBack)
{
    const RoundTripCase cases[] = {
        {"rate typed", [](const SettingsWindow& w) { w.Type(IDC_SAMPLE_RATE, L"22050"); }, "SampleRate",
         22050},
        {"rate from the list", [](const SettingsWindow& w) { w.Select(IDC_SAMPLE_RATE, 0); }, "SampleRate",
         8000},
        {"mono", [](const SettingsWindow& w) { w.Click(IDC_MONO); }, "Mono", 1},
        {"8-bit", [](const SettingsWindow& w) { w.Click(IDC_EIGHT_BIT); }, "8Bit", 1},
        {"no interpolation", [](const SettingsWindow& w) { w.Select(IDC_QUALITY, 0); }, "ResamplingQuality",
         0},
        {"linear", [](const SettingsWindow& w) { w.Select(IDC_QUALITY, 1); }, "ResamplingQuality", 1},
        {"voices", [](const SettingsWindow& w) { w.Type(IDC_VOICES, L"64"); }, "ItMaxToMix", 64},
        {"volume", [](const SettingsWindow& w) { w.SetText(IDC_VOLUME, L" 250 "); }, "Volume", 250},
        {"buffer", [](const SettingsWindow& w) { w.SetText(IDC_BUFFER_SIZE, L"8192"); }, "BufferSize", 8192},
        {"loop", [](const SettingsWindow& w) { w.Click(IDC_LOOPED); }, "LoopedPlayback", 1},
        {"no measuring", [](const SettingsWindow& w) { w.Click(IDC_MEASURE_LENGTH); }, "InitialRunthrough",
         0},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsKeySandbox::DeleteKey();
        const KeySnapshot expected = WrittenByTheFilter({{c.valueName, c.stored}});
        {
            // Scoped so that this object is gone before the second window opens. Its destructor
            // ends the program if the window failed to close, and the next SettingsWindow, which
            // searches by title, cannot then find the old dialog.
            SettingsWindow window;
            ASSERT_TRUE(window.IsOpen());
            c.change(window);
            window.Click(IDOK);
            // OK is only posted, so the key may not be read until the window has been seen to
            // close.
            EXPECT_TRUE(window.WaitForClose());
        }
        EXPECT_EQ(Snapshot(), expected);
        // A window opened now shows what was saved; untouched, OK writes nothing.
        SettingsWindow window;
        ASSERT_TRUE(window.IsOpen());
        window.Click(IDOK);
        EXPECT_TRUE(window.WaitForClose());
        EXPECT_EQ(Snapshot(), expected);
    }
}

// A stored value other than the default for each of the nine; the switches
// hold nonzero values other than 1, which the filter keeps as stored.
const std::map<std::string, DWORD> kEveryValueChanged = {
    {"SampleRate", 48000},    {"ItMaxToMix", 32},   {"Volume", 75},
    {"ResamplingQuality", 1}, {"BufferSize", 2048}, {"InitialRunthrough", 0},
    {"LoopedPlayback", 3},    {"Mono", 7},          {"8Bit", 2}};

// Four values show as text, the quality as a list index and the switches as check marks. Any
// nonzero switch shows as checked, here 3, 7 and 2. The stored numbers lie within what the window
// offers, so no note may appear.
TEST_F(SettingsWindowTest, ShowsStoredValues)
{
    Store(kEveryValueChanged);
    SettingsWindow window;
    ASSERT_TRUE(window.IsOpen());
    EXPECT_EQ(window.Text(IDC_SAMPLE_RATE), L"48000");
    EXPECT_EQ(window.Text(IDC_VOICES), L"32");
    EXPECT_EQ(window.Text(IDC_VOLUME), L"75");
    EXPECT_EQ(window.Text(IDC_BUFFER_SIZE), L"2048");
    EXPECT_EQ(window.Selection(IDC_QUALITY), 1);
    EXPECT_FALSE(window.Checked(IDC_MEASURE_LENGTH));
    EXPECT_TRUE(window.Checked(IDC_LOOPED));
    EXPECT_TRUE(window.Checked(IDC_MONO));
    EXPECT_TRUE(window.Checked(IDC_EIGHT_BIT));
    EXPECT_FALSE(window.Visible(IDC_CORRECTION_NOTE));
    window.Click(IDCANCEL);
    EXPECT_TRUE(window.WaitForClose());
}

// `prepare` runs just after the key was deleted, so it describes the whole starting state of its
// row.
struct UntouchedCase {
    const char* what;
    std::function<void()> prepare;
};

// Catches two kinds of unwanted write: creating a key or values that were missing, and correcting
// values that the window shows differently. In the last row ItMaxToMix 0 and Volume 900 are shown
// as 1 and 800, and SampleRate is a text; after OK they must still be stored as they were.
TEST_F(SettingsWindowTest, OkOnAnUntouchedWindowWritesNothing)
{
    const UntouchedCase cases[] = {
        {"no key", [] {}},
        {"an empty key",
         [] {
             RegistryKey key;
             RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, key.Receive(),
                             nullptr);
         }},
        // Switches other than 1 are kept as stored by saving too; untouched,
        // not even rewritten.
        {"every value changed", [] { Store(kEveryValueChanged); }},
        {"values the window shows differently, and one not ours",
         [] {
             Store({{"ItMaxToMix", 0}, {"Volume", 900}});
             SettingsKeySandbox::WriteValue("SampleRate", {REG_SZ, {'4', '8', '0', 0}});
             SettingsKeySandbox::WriteValue("Other", {REG_BINARY, {1, 2, 3}});
         }},
    };
    for (const UntouchedCase& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsKeySandbox::DeleteKey();
        c.prepare();
        // Taken before the program starts, so that a write made while the window opens is noticed
        // too.
        const KeySnapshot before = Snapshot();
        SettingsWindow window;
        ASSERT_TRUE(window.IsOpen());
        EXPECT_FALSE(window.Enabled(IDC_APPLY)) << "nothing changed yet";
        window.Click(IDOK);
        EXPECT_TRUE(window.WaitForClose());
        EXPECT_EQ(Snapshot(), before);
    }
}

// Click sends the message for Apply instead of posting it, so it returns once the save is done and
// the key can be read at once. Volume 50 is saved beside eight defaults. The loop switch clicked
// afterwards enables Apply again, but Cancel drops it, so the second snapshot must equal the
// first.
TEST_F(SettingsWindowTest, ApplyIsEnabledByAChangeAndDisabledBySaving)
{
    SettingsWindow window;
    ASSERT_TRUE(window.IsOpen());
    EXPECT_FALSE(window.Enabled(IDC_APPLY));
    window.Type(IDC_VOLUME, L"50");
    EXPECT_TRUE(window.Enabled(IDC_APPLY));
    window.Click(IDC_APPLY);
    EXPECT_EQ(Snapshot(), WrittenByTheFilter({{"Volume", 50}}));
    EXPECT_FALSE(window.Enabled(IDC_APPLY));
    window.Click(IDC_LOOPED);
    EXPECT_TRUE(window.Enabled(IDC_APPLY));
    window.Click(IDCANCEL);
    EXPECT_TRUE(window.WaitForClose());
    EXPECT_EQ(Snapshot(), WrittenByTheFilter({{"Volume", 50}}));
}

// Starts from nine values that each differ from their default, so one that the button forgets to
// reset fails both its check in the window and the comparison after Apply.
TEST_F(SettingsWindowTest, RestoreDefaultsShowsThemAndApplySavesThem)
{
    Store(kEveryValueChanged);
    SettingsWindow window;
    ASSERT_TRUE(window.IsOpen());
    window.Click(IDC_RESTORE_DEFAULTS);
    EXPECT_EQ(window.Text(IDC_SAMPLE_RATE), L"44100");
    EXPECT_EQ(window.Text(IDC_VOICES), L"256");
    EXPECT_EQ(window.Text(IDC_VOLUME), L"100");
    EXPECT_EQ(window.Text(IDC_BUFFER_SIZE), L"4096");
    EXPECT_EQ(window.Selection(IDC_QUALITY), 2);
    EXPECT_TRUE(window.Checked(IDC_MEASURE_LENGTH));
    EXPECT_FALSE(window.Checked(IDC_LOOPED));
    EXPECT_FALSE(window.Checked(IDC_MONO));
    EXPECT_FALSE(window.Checked(IDC_EIGHT_BIT));
    window.Click(IDC_APPLY);
    EXPECT_EQ(Snapshot(), WrittenByTheFilter());
    // Cancel after Apply takes nothing back.
    window.Click(IDCANCEL);
    EXPECT_TRUE(window.WaitForClose());
    EXPECT_EQ(Snapshot(), WrittenByTheFilter());
}

// These reach the dialog by different routes: a posted button click, a key sent to the focused
// control, and a system command sent to the dialog itself.
enum class Closing { CancelButton, EscapeKey, CloseBox };

// A starting state is paired with one way of closing, not with all three; trying another pair
// takes another row.
struct CancelCase {
    const char* what;
    std::function<void()> prepare;
    Closing closing;
};

// Three edits come before closing, so that a save would alter the key. In the last row the text
// 8000 is stored and 8000 is typed as well; a save would still be caught, because it would turn
// the REG_SZ into a REG_DWORD.
TEST_F(SettingsWindowTest, ClosingWithoutSavingLeavesTheKeyAsItWas)
{
    const CancelCase cases[] = {
        {"no key", [] {}, Closing::CancelButton},
        {"an empty key",
         [] {
             RegistryKey key;
             RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, key.Receive(),
                             nullptr);
         },
         Closing::EscapeKey},
        {"values missing, one of another type, one not ours",
         [] {
             Store({{"Volume", 50}, {"Mono", 1}});
             SettingsKeySandbox::WriteValue("SampleRate", {REG_SZ, {'8', '0', '0', '0', 0}});
             SettingsKeySandbox::WriteValue("Other", {REG_BINARY, {1, 2, 3}});
         },
         Closing::CloseBox},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsKeySandbox::DeleteKey();
        c.prepare();
        const KeySnapshot before = Snapshot();
        SettingsWindow window;
        ASSERT_TRUE(window.IsOpen());
        window.Type(IDC_SAMPLE_RATE, L"8000");
        window.Click(IDC_MONO);
        window.Select(IDC_QUALITY, 0);
        switch (c.closing) {
        case Closing::CancelButton:
            window.Click(IDCANCEL);
            break;
        case Closing::EscapeKey:
            // Posted to the control with the focus, so the program's dialog keyboard handling has
            // to turn it into a cancel.
            window.Key(VK_ESCAPE);
            break;
        case Closing::CloseBox:
            // The dialog's handle is private to SettingsWindow, so it is reached as the parent of
            // the OK button. Posted like OK and Cancel, since handling it may end the program.
            PostMessageW(GetParent(window.Control(IDOK)), WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
        EXPECT_TRUE(window.WaitForClose());
        EXPECT_EQ(Snapshot(), before);
    }
}

// A text of `characters` as the registry holds it for a wide-character
// writer such as reg.exe ("150" is four bytes with its terminator through
// the ANSI calls); for REG_MULTI_SZ, the list's closing terminator too.
RegistryValue TextValue(DWORD type, const std::wstring& characters)
{
    // The terminator counts in the stored size: at two bytes a character, "22050" takes 12 bytes
    // and an empty text 2.
    std::wstring text = characters + L'\0';
    if (type == REG_MULTI_SZ) {
        text += L'\0';
    }
    std::vector<BYTE> bytes(text.size() * sizeof(wchar_t));
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return {type, bytes};
}

// Stores the bytes unchanged. The ANSI call would take a text's wide bytes for ANSI characters and
// convert them once more. Creates the key if it is missing. A failed ASSERT leaves only this
// function: the test is marked as failed, but the caller goes on.
void WriteWideValue(const std::string& name, const RegistryValue& value)
{
    RegistryKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, key.Receive(),
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key.Get(), WideFromAnsi(name).c_str(), 0, value.type, value.data.data(),
                             static_cast<DWORD>(value.data.size())),
              ERROR_SUCCESS);
}

// One stored value and what must follow from it: what its control shows, what the note says, and
// what is stored once another setting is changed and saved.
struct ShownDifferentlyCase {
    const char* what;
    const char* valueName;
    RegistryValue stored;
    int controlId;
    std::wstring shown;   // a text, or for the quality list the selection's index
    const wchar_t* note;  // what the note says of it; null: no note
    DWORD saved;
};

// Each row puts a single value in the key, checks what the window makes of it, then changes an
// unrelated switch and applies. A rate of 900000 shows as 768000 with a note; after Apply,
// SampleRate is 768000, LoopedPlayback is 1 and the other seven are defaults. Four binary bytes
// count as a number and need no note, though saving turns them into a REG_DWORD.
TEST_F(SettingsWindowTest, StoredValuesAreShownAsTheFilterUsesThemAndTheNoteSaysWhy)
{
    const ShownDifferentlyCase cases[] = {
        {"rate as an empty text", "SampleRate", TextValue(REG_SZ, L""), IDC_SAMPLE_RATE, L"44100",
         L"Sample rate is stored as text", 44100},
        {"rate as a text of 1", "SampleRate", TextValue(REG_SZ, L"8"), IDC_SAMPLE_RATE, L"44100",
         L"Sample rate is stored as text", 44100},
        {"rate as a text of 2", "SampleRate", TextValue(REG_SZ, L"48"), IDC_SAMPLE_RATE, L"44100",
         L"Sample rate is stored as text", 44100},
        {"rate as a text of 3: four bytes", "SampleRate", TextValue(REG_SZ, L"480"), IDC_SAMPLE_RATE, L"44100",
         L"Sample rate is stored as text", 44100},
        {"rate as a text of 5", "SampleRate", TextValue(REG_SZ, L"22050"), IDC_SAMPLE_RATE, L"44100",
         L"Sample rate is stored as text", 44100},
        {"volume as an expandable text of 3", "Volume", TextValue(REG_EXPAND_SZ, L"150"), IDC_VOLUME, L"100",
         L"Volume is stored as text", 100},
        {"volume as a list of one text of 1: four bytes", "Volume", TextValue(REG_MULTI_SZ, L"5"), IDC_VOLUME,
         L"100", L"Volume is stored as text", 100},
        {"volume as two binary bytes", "Volume", {REG_BINARY, {50, 0}}, IDC_VOLUME, L"100",
         L"Volume is stored in a form", 100},
        {"voices as four binary bytes: read", "ItMaxToMix", {REG_BINARY, DwordBytes(64)}, IDC_VOICES, L"64",
         nullptr, 64},
        {"rate too high", "SampleRate", {REG_DWORD, DwordBytes(900000)}, IDC_SAMPLE_RATE, L"768000",
         L"Sample rate is stored as 900000 Hz", 768000},
        {"no voices", "ItMaxToMix", {REG_DWORD, DwordBytes(0)}, IDC_VOICES, L"1", L"Voice limit is stored as 0",
         1},
        {"too many voices", "ItMaxToMix", {REG_DWORD, DwordBytes(300)}, IDC_VOICES, L"256",
         L"Voice limit is stored as 300", 256},
        {"quality 5", "ResamplingQuality", {REG_DWORD, DwordBytes(5)}, IDC_QUALITY, L"2",
         L"Resampling quality is stored as 5", 2},
        {"quality -1", "ResamplingQuality", {REG_DWORD, DwordBytes(static_cast<DWORD>(-1))}, IDC_QUALITY, L"0",
         L"Resampling quality is stored as -1", 0},
        // The filter takes these; the window offers less.
        {"volume 900", "Volume", {REG_DWORD, DwordBytes(900)}, IDC_VOLUME, L"800", L"Volume is stored as 900%",
         800},
        {"buffer size 0", "BufferSize", {REG_DWORD, DwordBytes(0)}, IDC_BUFFER_SIZE, L"1",
         L"Buffer size is stored as 0 frames", 1},
        {"rate 500", "SampleRate", {REG_DWORD, DwordBytes(500)}, IDC_SAMPLE_RATE, L"1000",
         L"Sample rate is stored as 500 Hz", 1000},
    };
    for (const ShownDifferentlyCase& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsKeySandbox::DeleteKey();
        WriteWideValue(c.valueName, c.stored);
        SettingsWindow window;
        ASSERT_TRUE(window.IsOpen());
        // The quality is compared by its list index, made into text so that one field serves all
        // rows: a stored 5 must select index 2.
        const std::wstring shown = c.controlId == IDC_QUALITY ? std::to_wstring(window.Selection(IDC_QUALITY))
                                                              : window.Text(c.controlId);
        EXPECT_EQ(shown, c.shown);
        const std::wstring note = window.Text(IDC_CORRECTION_NOTE);
        // Only visibility is tested here; the control's text is printed to explain a failure, not
        // compared.
        if (c.note == nullptr) {
            EXPECT_FALSE(window.Visible(IDC_CORRECTION_NOTE)) << testing::PrintToString(note);
        } else {
            EXPECT_TRUE(window.Visible(IDC_CORRECTION_NOTE));
            // Searched for, not compared whole, because a row gives only the start of what the
            // note says about its value.
            EXPECT_NE(note.find(c.note), std::wstring::npos) << "note: " << testing::PrintToString(note);
        }
        // Saving a change stores what is shown.
        window.Click(IDC_LOOPED);
        window.Click(IDC_APPLY);
        EXPECT_EQ(Snapshot(), WrittenByTheFilter({{c.valueName, c.saved}, {"LoopedPlayback", 1}}));
        EXPECT_FALSE(window.Visible(IDC_CORRECTION_NOTE)) << "nothing left to note";
        window.Click(IDCANCEL);
        EXPECT_TRUE(window.WaitForClose());
    }
}

// Returning FALSE leaves each message to the dialog manager. The dialog is needed only for its
// font.
INT_PTR CALLBACK NothingHandled(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// The height a text takes in a dialog's font, at `width` pixels, measured in
// a dialog of this program's own with the settings window's font.
int TextHeightInDialogFont(const std::wstring& text, int width)
{
    // The dialog manager reads this as a flat template: it must start on a DWORD boundary, and the
    // fields must follow the 18-byte header without gaps, in this order. The point size and the
    // face are there because of DS_SETFONT. The face takes 13 characters, 12 and the terminator.
    struct alignas(4) Template {
        DLGTEMPLATE header;
        WORD menu = 0;
        WORD windowClass = 0;
        WCHAR title = 0;
        WORD pointSize = 8;
        WCHAR face[13] = L"MS Shell Dlg";
    } dialogTemplate = {};
    // Without DS_SETFONT the dialog manager would not read the point size and face, and the text
    // would be measured in another font. Without WS_VISIBLE the dialog stays unseen.
    dialogTemplate.header.style = WS_POPUP | DS_SETFONT;
    dialogTemplate.menu = 0;
    dialogTemplate.windowClass = 0;
    dialogTemplate.pointSize = 8;
    const HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &dialogTemplate.header, nullptr,
                                                   NothingHandled, 0);
    EXPECT_NE(dialog, nullptr) << GetLastError();
    // A fresh device context holds a stock font, so the dialog's font is selected before
    // measuring, and the old one goes back before the context is released.
    const HDC context = GetDC(dialog);
    const HGDIOBJ old = SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    // DT_CALCRECT draws nothing and sets the bottom to where the text wrapped at `width` ends. As
    // the top is 0, the bottom is the height.
    RECT needed = {0, 0, width, 0};
    DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(context, old);
    ReleaseDC(dialog, context);
    DestroyWindow(dialog);
    return needed.bottom;
}

// A control's rectangle in its dialog's client area.
RECT ClientRectOf(HWND control)
{
    RECT rect = {};
    GetWindowRect(control, &rect);
    // A null source window means screen coordinates, which is what GetWindowRect gives. Both
    // corners are converted in one call, so that rectangles of controls in one dialog can be
    // compared.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Stores each of the nine values in a form that the window corrects, so the note has nine entries
// to name. The note control must be at least as high as its text measures, end above the control
// below it, and leave OK inside the window. Restoring the defaults must then undo that growth.
TEST_F(SettingsWindowTest, OneNoteNamesEveryValueShownDifferentlyAndShowsAllItsLines)
{
    WriteWideValue("SampleRate", TextValue(REG_SZ, L"480"));
    Store({{"ItMaxToMix", 0}, {"Volume", 900}, {"ResamplingQuality", 5}, {"BufferSize", 0}});
    // Two binary bytes are no stored number even though the first is 1: a DWORD takes four.
    WriteWideValue("InitialRunthrough", {REG_BINARY, {1, 0}});
    WriteWideValue("LoopedPlayback", TextValue(REG_EXPAND_SZ, L"1"));
    WriteWideValue("Mono", TextValue(REG_MULTI_SZ, L"1"));
    WriteWideValue("8Bit", TextValue(REG_SZ, L"on"));
    SettingsWindow window;
    ASSERT_TRUE(window.IsOpen());
    const std::wstring note = window.Text(IDC_CORRECTION_NOTE);
    for (const wchar_t* name : {L"Sample rate", L"Voice limit", L"Volume", L"Resampling quality", L"Buffer size",
                                L"Measure the length", L"Loop", L"Mono", L"8-bit samples"}) {
        // The bullet before the name and the words after it tie a match to that value's own entry;
        // a bare "Loop" or "Mono" might turn up elsewhere in the text.
        EXPECT_NE(note.find(std::wstring(L"\u2022 ") + name + L" is stored"), std::wstring::npos)
            << testing::PrintToString(std::wstring(name)) << " in " << testing::PrintToString(note);
    }
    EXPECT_EQ(note.find(L"key"), std::wstring::npos) << "in a user's words";

    const HWND dialog = GetParent(window.Control(IDOK));
    const RECT noteRect = ClientRectOf(window.Control(IDC_CORRECTION_NOTE));
    EXPECT_GE(noteRect.bottom - noteRect.top, TextHeightInDialogFont(note, noteRect.right - noteRect.left))
        << "every line of the note shows";
    EXPECT_LE(noteRect.bottom, ClientRectOf(window.Control(IDC_APPLIES_LATER)).top);
    RECT client = {};
    GetClientRect(dialog, &client);
    // Read before the defaults are restored, together with the client area, since both serve below
    // as the old layout.
    const RECT okRect = ClientRectOf(window.Control(IDOK));
    EXPECT_LE(okRect.bottom, client.bottom) << "the buttons stay in the window";

    // The defaults are no stored values: the note goes, and the buttons move up.
    window.Click(IDC_RESTORE_DEFAULTS);
    EXPECT_FALSE(window.Visible(IDC_CORRECTION_NOTE));
    const RECT movedOk = ClientRectOf(window.Control(IDOK));
    EXPECT_LT(movedOk.top, okRect.top);
    RECT smaller = {};
    GetClientRect(dialog, &smaller);
    EXPECT_LE(movedOk.bottom, smaller.bottom);
    // If OK moves up by 60 pixels, the client area must lose 60 as well.
    EXPECT_EQ(smaller.bottom - movedOk.bottom, client.bottom - okRect.bottom) << "the margin below stays";
    window.Click(IDCANCEL);
    EXPECT_TRUE(window.WaitForClose());
}

// One entry to refuse and the range that the message must name. A pasted entry is set whole, so
// letters and a minus sign get in. A typed one passes through the field's own handling of WM_CHAR,
// where a limit on its length would cut it short.
struct RefusedCase {
    int controlId;
    const wchar_t* entry;
    const wchar_t* bounds;
    bool typed = false; // else pasted
};

// Each row puts one bad entry beside a valid change and tries to save. The message must name the
// bounds, the focus must return to the entry with its text selected, and the key must not change.
// For 257 voices the message holds "1 to 256", the selection runs from 0 to 3, and Volume is still
// 50 with nothing added.
TEST_F(SettingsWindowTest, AnEntryOutOfRangeIsRefusedNamingTheBoundsWithTheFocusOnIt)
{
    const RefusedCase cases[] = {
        {IDC_SAMPLE_RATE, L"999", L"1000 to 768000"},
        {IDC_SAMPLE_RATE, L"768001", L"1000 to 768000"},
        {IDC_SAMPLE_RATE, L"fast", L"1000 to 768000"},
        {IDC_SAMPLE_RATE, L"", L"1000 to 768000"},
        // Longer than the field is wide: kept whole, not cut to what shows.
        {IDC_SAMPLE_RATE, L"4410000000000", L"1000 to 768000", true},
        {IDC_BUFFER_SIZE, L"409600000000", L"1 to 1048576", true},
        {IDC_VOICES, L"0", L"1 to 256"},
        {IDC_VOICES, L"257", L"1 to 256"},
        {IDC_VOLUME, L"801", L"0 to 800"},
        {IDC_VOLUME, L"-1", L"0 to 800"},
        {IDC_BUFFER_SIZE, L"0", L"1 to 1048576"},
        {IDC_BUFFER_SIZE, L"99999999999", L"1 to 1048576"},
        {IDC_BUFFER_SIZE, L"4096 frames", L"1 to 1048576"},
    };
    Store({{"Volume", 50}});
    // Taken once for all rows, because none of them may change the key.
    const KeySnapshot before = Snapshot();
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.entry)) + " in " + std::to_string(c.controlId));
        SettingsWindow window;
        ASSERT_TRUE(window.IsOpen());
        window.Click(IDC_MONO); // a valid change beside the refused one is not saved either
        if (c.typed) {
            window.Type(c.controlId, c.entry);
        } else {
            window.SetText(c.controlId, c.entry);
        }
        // Where the selection must end; for the empty entry both ends are 0.
        const int length = static_cast<int>(std::wcslen(c.entry));
        // Both buttons are tried on the same window, so the refusal by Apply must leave it ready
        // for another by OK.
        for (const int button : {IDC_APPLY, IDOK}) {
            const std::wstring message = window.ClickForMessage(button);
            EXPECT_NE(message.find(c.bounds), std::wstring::npos) << testing::PrintToString(message);
            // The message box can be gone before the program has finished handling the click, so
            // the focus is polled, not read once.
            EXPECT_TRUE(WaitFor([&] { return window.FocusedControlId() == c.controlId; }))
                << "focus on " << window.FocusedControlId();
            // The focus may arrive before the text is selected. Settle returns only after the
            // program has got past the click, and then the selection can be read.
            EXPECT_TRUE(window.Settle());
            EXPECT_EQ(window.TextSelection(c.controlId), std::make_pair(0, length))
                << "selected, so that typing replaces it";
            EXPECT_EQ(Snapshot(), before);
        }
        EXPECT_EQ(window.Text(c.controlId), c.entry) << "the entry stays for mending";
        window.Click(IDCANCEL);
        EXPECT_TRUE(window.WaitForClose());
    }
}

// Replaces the parent key by a volatile one, so that creating the settings key fails when OK
// saves. The program must then name the full path in its message, keep the window open with the
// typed rate in it, and leave no key behind.
TEST_F(SettingsWindowTest, AKeyThatCannotBeWrittenIsReportedAndTheWindowKeepsTheChanges)
{
    // A volatile parent refuses a lasting key below it.
    constexpr char kParentPath[] = "Software\\Corvane";
    RegistryKey parent;
    // A key is made volatile when it is created, so an existing parent has to be deleted first.
    // That is done only if it holds no subkeys and no values; otherwise the test is skipped, so
    // that nothing else stored there is lost.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kParentPath, 0, KEY_READ, parent.Receive()) == ERROR_SUCCESS) {
        DWORD subkeys = 0;
        DWORD values = 0;
        RegQueryInfoKeyA(parent.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr);
        // A deleted key is not gone until its last handle is closed, and this one is to be created
        // again right away.
        parent.Close();
        if (subkeys != 0 || values != 0) {
            GTEST_SKIP() << "HKCU\\Software\\Corvane holds more than our settings";
        }
        ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kParentPath), ERROR_SUCCESS);
    }
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kParentPath, 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE,
                              nullptr, parent.Receive(), nullptr),
              ERROR_SUCCESS);
    // Closing the handle does not remove a volatile key: it stays until it is deleted, as at the
    // end of this test, or until its hive is unloaded.
    parent.Close();
    {
        SettingsWindow window;
        ASSERT_TRUE(window.IsOpen());
        window.Type(IDC_SAMPLE_RATE, L"22050");
        const std::wstring message = window.ClickForMessage(IDOK);
        EXPECT_NE(message.find(L"HKEY_CURRENT_USER\\Software\\Corvane\\Tralmo"), std::wstring::npos)
            << testing::PrintToString(message);
        EXPECT_EQ(window.Text(IDC_SAMPLE_RATE), L"22050");
        EXPECT_FALSE(SettingsKeySandbox::KeyExists());
        window.Click(IDCANCEL);
        EXPECT_TRUE(window.WaitForClose());
    }
    // The delete succeeds only if the parent has no subkeys, so it also confirms that nothing was
    // created below it.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kParentPath), ERROR_SUCCESS);
}

// Alt+M switches Mono on, Alt+B moves the focus to the buffer size, and Enter there acts as OK,
// the default button. Keys are posted to whatever control has the focus at that moment, so each
// effect is awaited before the next key goes out.
TEST_F(SettingsWindowTest, MnemonicsAndEnterWorkFromTheKeyboard)
{
    SettingsWindow window;
    ASSERT_TRUE(window.IsOpen());
    window.Key('m', true);
    EXPECT_TRUE(WaitFor([&] { return window.Checked(IDC_MONO); })) << "Alt+M";
    window.Key('b', true);
    EXPECT_TRUE(WaitFor([&] { return window.FocusedControlId() == IDC_BUFFER_SIZE; })) << "Alt+B";
    window.Key(VK_RETURN);
    EXPECT_TRUE(window.WaitForClose());
    EXPECT_EQ(Snapshot(), WrittenByTheFilter({{"Mono", 1}}));
}

// Follows the Tab key once round the window, checking the focus after each step. On check boxes
// and buttons it first sends the four arrow keys, because a dialog moves the focus with them among
// the controls of a group, where a label or a group box could be reached by mistake.
TEST_F(SettingsWindowTest, TabVisitsEveryFieldInOrderAndArrowsNeverFocusALabelOrAGroupBox)
{
    // Apply is left out while it is disabled.
    const int tabOrder[] = {IDC_SAMPLE_RATE, IDC_MONO,  IDC_EIGHT_BIT,    IDC_QUALITY,
                            IDC_VOICES,      IDC_VOLUME, IDC_LOOPED,      IDC_MEASURE_LENGTH,
                            IDC_BUFFER_SIZE, IDC_RESTORE_DEFAULTS, IDOK,   IDCANCEL};
    SettingsWindow window;
    ASSERT_TRUE(window.IsOpen());
    // Asserted, because each later step starts from where the one before left the focus.
    ASSERT_TRUE(WaitFor([&] { return window.FocusedControlId() == tabOrder[0]; }))
        << "first focus on " << window.FocusedControlId();
    for (std::size_t i = 0; i < std::size(tabOrder); ++i) {
        const int id = tabOrder[i];
        SCOPED_TRACE(id);
        // The fields use the arrow keys themselves; the others must keep the focus.
        if (id == IDC_MONO || id == IDC_EIGHT_BIT || id == IDC_LOOPED || id == IDC_MEASURE_LENGTH ||
            id == IDC_RESTORE_DEFAULTS || id == IDOK || id == IDCANCEL) {
            for (const WPARAM arrow : {VK_DOWN, VK_RIGHT, VK_UP, VK_LEFT}) {
                window.Key(arrow);
                // A focus that must stay put gives nothing to poll for. Settle makes sure that the
                // arrow was handled before the focus is read.
                ASSERT_TRUE(window.Settle());
                EXPECT_EQ(window.FocusedControlId(), id) << "after arrow " << arrow;
            }
        }
        window.Key(VK_TAB);
        // Wraps round: from Cancel, at index 11 of 12, the next is index 0, the sample rate.
        const int next = tabOrder[(i + 1) % std::size(tabOrder)];
        EXPECT_TRUE(WaitFor([&] { return window.FocusedControlId() == next; }))
            << "Tab went to " << window.FocusedControlId();
    }
    window.Click(IDCANCEL);
    EXPECT_TRUE(window.WaitForClose());
}

// Checks an order that cannot be seen on the screen. It matters for the keyboard as well: the
// mnemonic of a static text moves the focus to the control after it, so a label in the wrong place
// would lead Alt and its letter to another field.
TEST_F(SettingsWindowTest, EachFieldHasItsLabelJustBeforeIt)
{
    // A screen reader names an edit field or list by the static text before it.
    SettingsWindow window;
    ASSERT_TRUE(window.IsOpen());
    for (const int id : {IDC_SAMPLE_RATE, IDC_QUALITY, IDC_VOICES, IDC_VOLUME, IDC_BUFFER_SIZE}) {
        SCOPED_TRACE(id);
        // The sibling just before the field in the z-order, which for a dialog's controls starts
        // out as the order of its template.
        const HWND label = GetWindow(window.Control(id), GW_HWNDPREV);
        wchar_t className[32] = {};
        GetClassNameW(label, className, static_cast<int>(std::size(className)));
        // Case is ignored, as Windows does with class names.
        EXPECT_EQ(_wcsicmp(className, L"Static"), 0);
        wchar_t text[128] = {};
        GetWindowTextW(label, text, static_cast<int>(std::size(text)));
        const std::wstring labelText = text;
        EXPECT_NE(labelText.find(L'&'), std::wstring::npos) << "a mnemonic";
        EXPECT_EQ(labelText.back(), L':');
    }
    window.Click(IDCANCEL);
    EXPECT_TRUE(window.WaitForClose());
}

// A filter and a media source made after saving deliver the saved format.
class SavedFormat : public SettingsWindowTest {
protected:
    // DeliveredFormats creates the filter through CoCreateInstance, which needs its class
    // registered, so this comes before the test body. The base fixture does its work in a member,
    // not in SetUp or TearDown, so overriding them loses nothing.
    void SetUp() override { RegisterBothServers(); }
    void TearDown() override { ForgetBothServers(); }
    fixtures::TempFolder folder_;
};

// The PCM format a filter and a media source made now deliver for `path`:
// rate, channels and bits, the filter's first.
struct DeliveredFormat {
    // Zeros mean that no format was obtained; they equal none of the formats expected below.
    DWORD rate = 0;
    DWORD channels = 0;
    DWORD bits = 0;
    bool operator==(const DeliveredFormat& other) const
    {
        return rate == other.rate && channels == other.channels && bits == other.bits;
    }
};

std::ostream& operator<<(std::ostream& out, const DeliveredFormat& format)
{
    return out << format.rate << " Hz, " << format.channels << " channels, " << format.bits << " bits";
}

// The filter's format is the first type that its output pin offers, the media source's is the
// current type of a source reader. Both objects are made anew in each call, so a call after a
// change to the key does not reuse earlier ones. A failure is recorded and leaves that format at
// zero, while the other is still read. Callers keep Media Foundation started around the call.
std::pair<DeliveredFormat, DeliveredFormat> DeliveredFormats(const std::string& path)
{
    std::pair<DeliveredFormat, DeliveredFormat> formats;
    {
        // The block releases the filter and its interfaces before the reader is created.
        ComPtr<IBaseFilter> filter;
        EXPECT_EQ(CoCreateInstance(CLSID_ModuleSourceFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   filter.ReceiveVoid()),
                  S_OK);
        ComPtr<IFileSourceFilter> source;
        ComPtr<IEnumMediaTypes> types;
        AM_MEDIA_TYPE* type = nullptr;
        // The steps run in this order and stop at the first that fails; Load comes before the pin
        // is asked, as the types depend on the file. Once Next returns S_OK the type belongs to
        // the caller, so it is freed in this branch only.
        if (filter && SUCCEEDED(filter.As(&source)) && source->Load(WideFromAnsi(path).c_str(), nullptr) == S_OK &&
            FindPinByDirection(filter.Get(), PINDIR_OUTPUT)->EnumMediaTypes(types.Receive()) == S_OK &&
            types->Next(1, &type, nullptr) == S_OK) {
            // A format block shorter than the structure is not read; the zeros that remain then
            // fail the comparison.
            if (type->cbFormat >= sizeof(WAVEFORMATEX)) {
                const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
                formats.first = {wave->nSamplesPerSec, wave->nChannels, wave->wBitsPerSample};
            }
            DeleteMediaType(type);
        } else {
            ADD_FAILURE() << "no media type from the filter";
        }
    }
    ComPtr<IMFSourceReader> reader;
    EXPECT_EQ(CreateReaderFromPath(path, reader), S_OK);
    ComPtr<IMFMediaType> type;
    if (reader && reader->GetCurrentMediaType(static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM),
                                              type.Receive()) == S_OK) {
        // A missing attribute comes back as 0, which no expected format holds.
        formats.second = {MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_SAMPLES_PER_SECOND, 0),
                          MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_NUM_CHANNELS, 0),
                          MFGetAttributeUINT32(type.Get(), MF_MT_AUDIO_BITS_PER_SAMPLE, 0)};
    } else {
        ADD_FAILURE() << "no media type from the media source";
    }
    return formats;
}

// Ties what the window saves to what playback uses: both must offer 22050 Hz, 1 channel and 8 bits
// instead of the default 44100 Hz, 2 channels and 16 bits. They are created only after the window
// has closed, when the three values are stored.
TEST_F(SavedFormat, FilterAndMediaSourceMadeAfterSavingDeliverMono8Bit22050Hz)
{
    {
        SettingsWindow window;
        ASSERT_TRUE(window.IsOpen());
        window.Type(IDC_SAMPLE_RATE, L"22050");
        window.Click(IDC_MONO);
        window.Click(IDC_EIGHT_BIT);
        window.Click(IDOK);
        // Asserted, because without a finished save the formats below would say nothing about the
        // saved values.
        ASSERT_TRUE(window.WaitForClose());
    }
    const std::string path = module_writer::WriteModuleFile(
        module_writer::SimpleModule(module_writer::ModuleFormat::It, 8, 3, 250), folder_.Path(), "tune.it");
    // Kept to the end of the test, past the release of the reader inside DeliveredFormats.
    MediaFoundationStarted started;
    ASSERT_EQ(started.Result(), S_OK);
    const DeliveredFormat expected = {22050, 1, 8};
    const auto [filter, source] = DeliveredFormats(path);
    EXPECT_EQ(filter, expected);
    EXPECT_EQ(source, expected);
}

// A text is no number, whatever its length: three characters and the
// terminator are four bytes, which would otherwise be read as one.
TEST_F(SavedFormat, TextValuesOfEveryLengthLeaveTheFilterAndTheMediaSourceAtTheirDefaults)
{
    const std::string path = module_writer::WriteModuleFile(
        module_writer::SimpleModule(module_writer::ModuleFormat::It, 8, 3, 250), folder_.Path(), "tune.it");
    MediaFoundationStarted started;
    ASSERT_EQ(started.Result(), S_OK);
    // What is delivered with the default values: Mono at 0 gives two channels, and 8Bit at 0 gives
    // 16 bits.
    const DeliveredFormat defaults = {44100, 2, 16};
    const DWORD types[] = {REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ};
    // Three types with six texts make 18 rounds, each with the three format values stored as text.
    // The terminators shift the length: "480" is four characters as REG_SZ, but as REG_MULTI_SZ it
    // is "48" that makes four. The texts therefore reach the size of a DWORD in ANSI bytes under
    // each type.
    for (const DWORD type : types) {
        for (const std::wstring text : {L"", L"8", L"48", L"480", L"4800", L"48000"}) {
            SCOPED_TRACE(std::to_string(type) + " " + testing::PrintToString(text));
            SettingsKeySandbox::DeleteKey();
            for (const char* name : {"SampleRate", "Mono", "8Bit"}) {
                WriteWideValue(name, TextValue(type, text));
            }
            const auto [filter, source] = DeliveredFormats(path);
            EXPECT_EQ(filter, defaults);
            EXPECT_EQ(source, defaults);
        }
    }
}

} // namespace
