// tralmo_preview.dll in a host of the tests' own, as Windows' preview host
// drives it, on a desktop of the test's own under Xvfb: what the pane shows
// of a module and of what is none, playback through its controls and keys,
// and Unload, after which the sound has stopped and the DLL can go.
#include "case_names.h"
#include "hostile_modules.h"
#include "module_writer.h"
#include "preview_host.h"
#include "preview_controls.h"
#include "program_run.h"
#include "settings_window.h"
#include "temp_folder.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

using module_writer::ModuleFormat;

// Registered as a global environment, so the desktop is in use before the first suite starts and
// is given up only after the last one has ended.
class OwnDesktop : public ::testing::Environment {
public:
    void SetUp() override { UseDesktopOfOurOwn(); }
    void TearDown() override { ForgetDesktopOfOurOwn(); }
};
// GoogleTest takes ownership of the environment, so nothing here deletes it. The constant exists
// to make the registration run during static initialisation, ahead of the test run.
const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new OwnDesktop);

// A module of `seconds` seconds (a multiple of three), one note held throughout.
module_writer::ModuleDescription ModuleOfSeconds(ModuleFormat format, int seconds)
{
    // A row lasts 0.12 s at speed 6 and tempo 125.
    return module_writer::SimpleModule(format, seconds * 25 / 3);
}

// Each test starts with a fresh handler that has its site and window but no stream; the test gives
// it one through Show or Initialize. A failed ASSERT in SetUp makes GoogleTest skip the test's
// body.
class Pane : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host_.CreateHandler(), S_OK); }

    std::string WriteModule(const module_writer::ModuleDescription& description, const std::string& name)
    {
        return module_writer::WriteModuleFile(description, folder_.Path(), name);
    }

    // Whole seconds as displayed, or -1 when the text holds no time, so a missing display cannot
    // pass for position 0.
    int ShownPosition() const { return ShownSeconds(host_.Text(kPreviewTimeId)); }

    // Declared before host_ so that it is destroyed after it: the handler has been released by the
    // time the folder's destructor runs.
    fixtures::TempFolder folder_;
    PreviewHost host_;
};

TEST_F(Pane, ShowsTheTitleFormatChannelsLengthAndTheMessageWithItsLines)
{
    // 66 is a multiple of three, so no time is lost in the division: 66 * 25 / 3 = 550 rows, and
    // 550 * 0.12 s is exactly the 1:06 expected below.
    module_writer::ModuleDescription module = ModuleOfSeconds(ModuleFormat::It, 66);
    module.title = "Pane test   ";
    module.channels = 6;
    module.patterns[0].events.push_back({0, 5, 60, 1});
    // Lines end in a lone \r here, and the pane must show each as \r\n. The doubled \r has to come
    // out as two pairs, or the empty third line is lost.
    module.songMessage = "First line\rSecond line\r\rFourth";
    // The temporary that FileStream returns is released at the end of this statement, so
    // afterwards only a reference of the handler's own keeps the stream open.
    ASSERT_EQ(host_.Show(FileStream(WriteModule(module, "pane.it")).Get()), S_OK);

    EXPECT_EQ(host_.Text(kPreviewTitleId), L"Pane test");
    const std::wstring details = host_.Text(kPreviewDetailsId);
    EXPECT_NE(details.find(L"Impulse Tracker"), std::wstring::npos) << details;
    EXPECT_NE(details.find(L"6 channels"), std::wstring::npos) << details;
    EXPECT_NE(details.find(L"1:06"), std::wstring::npos) << details;
    EXPECT_EQ(host_.Text(kPreviewMessageId), L"First line\r\nSecond line\r\n\r\nFourth");
    EXPECT_EQ(host_.Text(kPreviewTimeId), L"0:00 / 1:06");
    EXPECT_EQ(host_.Text(kPreviewPlayId), L"Play");
    EXPECT_FALSE(host_.Visible(kPreviewNoticeId));
}

TEST_F(Pane, NamesEachFormatAndItsChannelsAndFallsBackOnTheFileName)
{
    // Each case has its own channel count, so details left over from the previous file would not
    // match the next one.
    const struct {
        ModuleFormat format;
        int channels;
        const wchar_t* name;
    } cases[] = {
        {ModuleFormat::Xm, 12, L"FastTracker 2"},
        {ModuleFormat::S3m, 5, L"Scream Tracker 3"},
        {ModuleFormat::Mod, 8, L"ProTracker"},
    };
    // One handler goes through all three files. The Unload at the end of each round is needed
    // because a handler that still holds a stream refuses another Initialize.
    for (const auto& format : cases) {
        module_writer::ModuleDescription module = module_writer::SimpleModule(format.format);
        module.title = "";
        module.channels = format.channels;
        const std::string file = std::string("untitled") + module_writer::ExtensionOf(format.format);
        ASSERT_EQ(host_.Show(FileStream(WriteModule(module, file)).Get()), S_OK) << file;
        // With an empty title the pane shows the file's name with its extension but without its
        // folder, for example "untitled" followed by the extension of the format.
        EXPECT_EQ(host_.Text(kPreviewTitleId), WideFromAnsi(file));
        const std::wstring details = host_.Text(kPreviewDetailsId);
        EXPECT_NE(details.find(format.name), std::wstring::npos) << details;
        EXPECT_NE(details.find(std::to_wstring(format.channels) + L" channels"), std::wstring::npos) << details;
        EXPECT_FALSE(host_.Visible(kPreviewMessageId)) << file; // no message
        ASSERT_EQ(host_.Unload(), S_OK);
    }
}

// Explorer's dark theme hands its colours after DoPreview as well as before.
TEST_F(Pane, PaintsWithTheColoursExplorerGives)
{
    // The colours are set before there is a preview, so the handler has to keep them until
    // DoPreview makes the pane.
    ComPtr<IPreviewHandlerVisuals> visuals;
    ASSERT_EQ(host_.Handler()->QueryInterface(IID_IPreviewHandlerVisuals, visuals.ReceiveVoid()), S_OK);
    ASSERT_EQ(visuals->SetBackgroundColor(RGB(0x20, 0x30, 0x40)), S_OK);
    ASSERT_EQ(visuals->SetTextColor(RGB(0xf0, 0xf0, 0xf0)), S_OK);
    ASSERT_EQ(host_.Show(FileStream(WriteModule(module_writer::SimpleModule(ModuleFormat::It), "dark.it")).Get()),
              S_OK);
    // GetPixel reads what has already been drawn. RDW_UPDATENOW makes the pane and its children
    // paint before RedrawWindow returns, so no message loop has to run between a colour change and
    // the reading.
    const auto backgroundAt = [&](int x, int y) {
        RedrawWindow(host_.Pane(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        HDC dc = GetDC(host_.Pane());
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(host_.Pane(), dc);
        return colour;
    };
    EXPECT_EQ(backgroundAt(2, 2), RGB(0x20, 0x30, 0x40));
    // Red, green and blue all differ in both backgrounds, so a mix-up of the channels would show
    // in the comparison.
    ASSERT_EQ(visuals->SetBackgroundColor(RGB(0xfa, 0xfb, 0xfc)), S_OK);
    EXPECT_EQ(backgroundAt(2, 2), RGB(0xfa, 0xfb, 0xfc));
    LOGFONTW font = {};
    // A negative height asks for characters 20 units high, where a positive one would mean the
    // height of the whole cell.
    font.lfHeight = -20;
    std::wcscpy(font.lfFaceName, L"Tahoma");
    EXPECT_EQ(visuals->SetFont(&font), S_OK);
    EXPECT_EQ(visuals->SetFont(nullptr), E_INVALIDARG);
}

TEST_F(Pane, DoesNotPlayByItselfAndPlaysPausesAndMovesThroughItsControls)
{
    ASSERT_EQ(host_.Show(FileStream(WriteModule(ModuleOfSeconds(ModuleFormat::It, 60), "long.it")).Get()), S_OK);
    // The button's label carries this check as much as the position does: after half a second of
    // playing, the time would still read 0:00.
    host_.Pump(500);
    EXPECT_EQ(ShownPosition(), 0);
    EXPECT_EQ(host_.Text(kPreviewPlayId), L"Play");

    host_.Click(kPreviewPlayId);
    EXPECT_EQ(host_.Text(kPreviewPlayId), L"Pause");
    ASSERT_TRUE(host_.PumpUntil([&] { return ShownPosition() >= 1; })) << host_.Text(kPreviewTimeId);

    // Space pauses wherever the focus is in the pane; the position holds.
    SetFocus(host_.Control(kPreviewPlayId));
    host_.Key(VK_SPACE);
    EXPECT_EQ(host_.Text(kPreviewPlayId), L"Play");
    // The short wait lets the display settle before the paused position is taken. The 1.5 s that
    // follow are longer than one displayed second, so playback still running would change the
    // number.
    host_.Pump(200);
    const int paused = ShownPosition();
    host_.Pump(1500);
    EXPECT_EQ(ShownPosition(), paused);

    // The bar's page step (ten seconds) moves the position, paused or not.
    SetFocus(host_.Control(kPreviewPositionBarId));
    host_.Key(VK_NEXT);
    // If playback was paused at 0:01, the display must now read 0:11 or later. The module's 60 s
    // leave room for the whole step.
    EXPECT_GE(ShownPosition(), paused + 10) << host_.Text(kPreviewTimeId);
    const int moved = ShownPosition();
    // Again longer than a second, to show that moving the position while paused has not started
    // playback.
    host_.Pump(1200);
    EXPECT_EQ(ShownPosition(), moved);

    // Space plays again, from there.
    host_.Key(VK_SPACE);
    EXPECT_EQ(host_.Text(kPreviewPlayId), L"Pause");
    ASSERT_TRUE(host_.PumpUntil([&] { return ShownPosition() >= moved + 1; })) << host_.Text(kPreviewTimeId);
    // The upper bound catches a start from the wrong place: with moved at 11 the display must
    // reach 12 yet stay below 16, while a jump further ahead would satisfy the wait alone.
    EXPECT_LT(ShownPosition(), moved + 5);
}

TEST_F(Pane, TabReachesEveryControlAndThenLeavesForTheFrame)
{
    module_writer::ModuleDescription module = module_writer::SimpleModule(ModuleFormat::It);
    // A message adds a third control to the tab order; without one the message control is hidden
    // and could not take the first focus.
    module.songMessage = "A message";
    ASSERT_EQ(host_.Show(FileStream(WriteModule(module, "tab.it")).Get()), S_OK);
    ASSERT_EQ(host_.Handler()->SetFocus(), S_OK);
    host_.Pump(0);
    // The first entry is where the handler's own SetFocus put the focus, so two Tabs are enough to
    // list all three controls.
    std::vector<int> reached = {host_.FocusedControlId()};
    for (int i = 0; i < 2; ++i) {
        host_.Key(VK_TAB);
        reached.push_back(host_.FocusedControlId());
    }
    EXPECT_EQ(reached, (std::vector<int>{kPreviewMessageId, kPreviewPlayId, kPreviewPositionBarId}));
    host_.Key(VK_TAB);
    // Exactly one: the two earlier Tabs were used up inside the pane, and only the one pressed on
    // the last control went on to the frame.
    EXPECT_EQ(host_.KeysForwardedToFrame(), 1);
}

TEST_F(Pane, UnloadWhilePlayingStopsAndLetsTheDllGoAtOnce)
{
    const std::string first = WriteModule(ModuleOfSeconds(ModuleFormat::Xm, 60), "first.xm");
    ASSERT_EQ(host_.Show(FileStream(first).Get()), S_OK);
    host_.Click(kPreviewPlayId);
    // Waits for the position to move, so that Unload meets playback that is really under way and
    // not one still starting.
    ASSERT_TRUE(host_.PumpUntil([&] { return ShownPosition() >= 1; })) << host_.Text(kPreviewTimeId);

    const ULONGLONG before = GetTickCount64();
    ASSERT_EQ(host_.Unload(), S_OK);
    EXPECT_LT(GetTickCount64() - before, 1000u);
    // Unload takes the pane's window away but leaves the handler usable, which the second file
    // below relies on.
    EXPECT_EQ(host_.Pane(), nullptr);

    // The next file, in the same handler, starts from silence.
    module_writer::ModuleDescription second = module_writer::SimpleModule(ModuleFormat::S3m);
    second.title = "Second";
    ASSERT_EQ(host_.Show(FileStream(WriteModule(second, "second.s3m")).Get()), S_OK);
    EXPECT_EQ(host_.Text(kPreviewTitleId), L"Second");
    EXPECT_EQ(host_.Text(kPreviewPlayId), L"Play");
    EXPECT_EQ(ShownPosition(), 0);
    // Plays once more, so that the last Unload before the DLL goes also has sound to stop.
    host_.Click(kPreviewPlayId);
    host_.Pump(300);
    ASSERT_EQ(host_.Unload(), S_OK);
    // The order matters: a live handler keeps the DLL in use, so it is released before
    // DllCanUnloadNow is asked, and the DLL is freed only after that.
    host_.ReleaseHandler();
    EXPECT_EQ(host_.CanUnloadNow(), S_OK);
    EXPECT_TRUE(host_.FreeDll());
    host_.Pump(500); // nothing of the DLL's runs on once it is gone
}

TEST_F(Pane, ReleasedWithoutUnloadStopsAllTheSame)
{
    ASSERT_EQ(host_.Show(FileStream(WriteModule(ModuleOfSeconds(ModuleFormat::Mod, 30), "gone.mod")).Get()), S_OK);
    host_.Click(kPreviewPlayId);
    host_.Pump(300);
    // The last release has to end playback by itself, and completely, since DllCanUnloadNow is
    // asked straight afterwards with no wait between.
    host_.ReleaseHandler();
    EXPECT_EQ(host_.CanUnloadNow(), S_OK);
}

TEST_F(Pane, InitializeTwiceIsRefusedAndDoPreviewNeedsAStream)
{
    // CreateHandler has already set the window, so the stream is the one thing DoPreview lacks
    // here.
    EXPECT_EQ(host_.Handler()->DoPreview(), E_UNEXPECTED);
    const std::string file = WriteModule(module_writer::SimpleModule(ModuleFormat::It), "twice.it");
    ComPtr<IInitializeWithStream> initialize;
    ASSERT_EQ(host_.Handler()->QueryInterface(IID_IInitializeWithStream, initialize.ReceiveVoid()), S_OK);
    ASSERT_EQ(initialize->Initialize(FileStream(file).Get(), STGM_READ), S_OK);
    EXPECT_EQ(initialize->Initialize(FileStream(file).Get(), STGM_READ), HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED));
    // The handler already holds a stream at this point, yet the answer is E_POINTER: the null
    // argument is judged before the repeated call is.
    EXPECT_EQ(initialize->Initialize(nullptr, STGM_READ), E_POINTER);
}

// What is no module gets a notice and no controls; Unload is as clean.
TEST_F(Pane, WhatIsNoModuleGetsANotice)
{
    const std::string text = folder_.File("notes.it");
    const std::string empty = folder_.File("empty.mod");
    const std::string huge = folder_.File("huge.xm");
    module_writer::WriteBytesFile(std::vector<std::uint8_t>(3000, 'x'), folder_.Path(), "notes.it");
    module_writer::WriteBytesFile({}, folder_.Path(), "empty.mod");
    {
        // 65 MB of nothing, past the most a module may hold, made without writing it.
        HANDLE file = CreateFileA(huge.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER size;
        size.QuadPart = 65ll << 20;
        // Moving the pointer past the end and setting the end there gives the file its size, 65 *
        // 1,048,576 = 68,157,440 bytes, with no data passed to WriteFile.
        SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
        // The handle was opened without sharing, so it must be closed before Show, or FileStream
        // could not open the file.
        CloseHandle(file);
    }
    const struct {
        std::string path;
        const wchar_t* notice;
    } cases[] = {
        {text, L"This file is not a module that Tralmo can play."},
        {empty, L"This file is empty."},
        {huge, L"This file is too large to be a module."},
    };
    for (const auto& file : cases) {
        const ULONGLONG before = GetTickCount64();
        // DoPreview succeeds even for these files, because the notice is itself the preview; a
        // refusal shows in the pane and not in the result.
        ASSERT_EQ(host_.Show(FileStream(file.path).Get()), S_OK) << file.path;
        EXPECT_LT(GetTickCount64() - before, 2000u) << file.path;
        EXPECT_EQ(host_.Text(kPreviewNoticeId), file.notice) << file.path;
        EXPECT_TRUE(host_.Visible(kPreviewNoticeId));
        EXPECT_EQ(host_.Control(kPreviewPlayId), nullptr);
        host_.Key(VK_SPACE); // nothing to play: no harm
        ASSERT_EQ(host_.Unload(), S_OK);
    }
}

// All parameters share one host and one handler, so each hostile module also tests whether the one
// before it left the handler fit for use.
class HostileInPreviewPane : public ::testing::TestWithParam<module_writer::HostileModule> {
protected:
    // A pointer filled in SetUpTestSuite, which runs after the global environment's SetUp. A
    // static object would make its window before the test desktop is in use.
    static PreviewHost* host_;
    static void SetUpTestSuite()
    {
        host_ = new PreviewHost();
        ASSERT_EQ(host_->CreateHandler(), S_OK);
    }
    static void TearDownTestSuite()
    {
        delete host_;
        host_ = nullptr;
    }
};
PreviewHost* HostileInPreviewPane::host_ = nullptr;

TEST_P(HostileInPreviewPane, GivesANoticeOrAPaneThatPlaysQuietlyAndUnloads)
{
    const module_writer::HostileModule& module = GetParam();
    const ULONGLONG before = GetTickCount64();
    ASSERT_EQ(host_->Show(MemoryStream(module.bytes).Get()), S_OK);
    EXPECT_LT(GetTickCount64() - before, 3000u);
    // The table says which outcome is due: a refused module must show the notice, any other must
    // have a title and survive being played for a moment.
    if (module.outcome == module_writer::HostileOutcome::Refused) {
        EXPECT_TRUE(host_->Visible(kPreviewNoticeId));
    } else {
        EXPECT_EQ(host_->Text(kPreviewTitleId).empty(), false);
        host_->Click(kPreviewPlayId);
        host_->Pump(100);
    }
    // Unloading is timed apart from loading, so a slow stop cannot hide in the 3 s allowed to
    // Show.
    const ULONGLONG unloading = GetTickCount64();
    ASSERT_EQ(host_->Unload(), S_OK);
    EXPECT_LT(GetTickCount64() - unloading, 2000u);
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileInPreviewPane, ::testing::ValuesIn(module_writer::HostileModules()),
                         [](const ::testing::TestParamInfo<module_writer::HostileModule>& info) {
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits and underscores, so TestNameOf has to keep to that for each
                             // entry of the table.
                             return TestNameOf(info.param);
                         });

} // namespace
