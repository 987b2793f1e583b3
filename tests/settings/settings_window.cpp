#include "settings_window.h"

#include "program_run.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

constexpr wchar_t kTitle[] = L"Tralmo Settings";
constexpr wchar_t kDialogClass[] = L"#32770";
// A message box's text: the same identifier on Windows and Wine.
constexpr int kMessageBoxTextId = 0xFFFF;
constexpr DWORD kWaitMilliseconds = 20000;
constexpr DWORD kPollMilliseconds = 20;
constexpr wchar_t kVirtualDesktopsKey[] = L"Software\\Wine\\Explorer\\Desktops";

std::wstring& DesktopName()
{
    static std::wstring name;
    return name;
}

// The top-level dialog titled like ours that `owner` owns (null: none).
HWND DialogOwnedBy(HWND owner)
{
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, kDialogClass, kTitle)) != nullptr) {
        if (GetWindow(window, GW_OWNER) == owner) {
            return window;
        }
    }
    return nullptr;
}

} // namespace

bool WaitFor(const std::function<bool()>& condition)
{
    for (DWORD waited = 0; waited < kWaitMilliseconds; waited += kPollMilliseconds) {
        if (condition()) {
            return true;
        }
        Sleep(kPollMilliseconds);
    }
    return condition();
}

void UseDesktopOfOurOwn()
{
    DesktopName() = L"tralmo_settings_tests_" + std::to_wstring(GetCurrentProcessId());
    // A virtual desktop (a size under Wine's Explorer\Desktops key): its
    // windows are not the X server's, so hiding one does not wait for a
    // window manager that Xvfb lacks (2 s each).
    const wchar_t size[] = L"1024x768";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kVirtualDesktopsKey, DesktopName().c_str(), REG_SZ, size,
                              sizeof size),
              ERROR_SUCCESS);
    const HDESK desktop = CreateDesktopW(DesktopName().c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    ASSERT_NE(desktop, nullptr) << GetLastError();
    ASSERT_TRUE(SetThreadDesktop(desktop)) << GetLastError();
}

void ForgetDesktopOfOurOwn()
{
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kVirtualDesktopsKey, DesktopName().c_str());
}

SettingsWindow::SettingsWindow()
{
    std::wstring commandLine = Quoted(WindowsPathOfBuildFile(TRALMO_SETTINGS_UNIX_PATH));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.lpDesktop = DesktopName().data();
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process_)) {
        ADD_FAILURE() << "cannot start the settings program: " << GetLastError();
        return;
    }
    const bool appeared = WaitFor([this] {
        dialog_ = DialogOwnedBy(nullptr);
        return dialog_ != nullptr && IsWindowVisible(dialog_);
    });
    if (!appeared) {
        dialog_ = nullptr;
        ADD_FAILURE() << "the settings window did not appear";
    }
}

SettingsWindow::~SettingsWindow()
{
    if (process_.hProcess != nullptr) {
        if (dialog_ != nullptr && IsWindow(dialog_)) {
            TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, kWaitMilliseconds);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
}

HWND SettingsWindow::Control(int id) const
{
    const HWND control = GetDlgItem(dialog_, id);
    EXPECT_NE(control, nullptr) << "no control " << id;
    return control;
}

std::wstring SettingsWindow::Text(int id) const
{
    const HWND control = Control(id);
    std::wstring text(static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

void SettingsWindow::SetText(int id, const std::wstring& text) const
{
    SendMessageW(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

namespace {

// The window that takes a field's typing: a combo box's edit field, or the
// field itself.
HWND TypingTarget(HWND control)
{
    const HWND edit = FindWindowExW(control, nullptr, L"Edit", nullptr);
    return edit != nullptr ? edit : control;
}

} // namespace

void SettingsWindow::Type(int id, const std::wstring& text, bool replace) const
{
    const HWND target = TypingTarget(Control(id));
    if (replace) {
        SendMessageW(target, EM_SETSEL, 0, -1);
    }
    for (const wchar_t character : text) {
        SendMessageW(target, WM_CHAR, character, 1);
    }
}

std::pair<int, int> SettingsWindow::TextSelection(int id) const
{
    // Both ends in the result: no pointer need cross into the program.
    const auto both = static_cast<DWORD>(SendMessageW(TypingTarget(Control(id)), EM_GETSEL, 0, 0));
    return {LOWORD(both), HIWORD(both)};
}

bool SettingsWindow::Enabled(int id) const
{
    return IsWindowEnabled(Control(id)) != FALSE;
}

bool SettingsWindow::Checked(int id) const
{
    return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int SettingsWindow::Selection(int id) const
{
    return static_cast<int>(SendMessageW(Control(id), CB_GETCURSEL, 0, 0));
}

void SettingsWindow::Select(int id, int index) const
{
    SendMessageW(Control(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Control(id)));
}

bool SettingsWindow::Visible(int id) const
{
    return (GetWindowLongW(Control(id), GWL_STYLE) & WS_VISIBLE) != 0;
}

void SettingsWindow::Click(int id) const
{
    // OK and Cancel may end the program: a click sent to them returns only
    // once Wine has ended the process, 2 s later.
    if (id == IDOK || id == IDCANCEL) {
        PostMessageW(Control(id), BM_CLICK, 0, 0);
    } else {
        SendMessageW(Control(id), BM_CLICK, 0, 0);
    }
}

std::wstring SettingsWindow::ClickForMessage(int id) const
{
    // Posted: the message box's own loop runs inside the click.
    PostMessageW(Control(id), BM_CLICK, 0, 0);
    HWND box = nullptr;
    if (!WaitFor([&] { return (box = DialogOwnedBy(dialog_)) != nullptr; })) {
        ADD_FAILURE() << "no message box";
        return L"";
    }
    wchar_t text[1024] = {};
    SendMessageW(GetDlgItem(box, kMessageBoxTextId), WM_GETTEXT, std::size(text),
                 reinterpret_cast<LPARAM>(text));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); })) << "the message box stayed";
    return text;
}

int SettingsWindow::FocusedControlId() const
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog_, nullptr), &info) || info.hwndFocus == nullptr) {
        return 0;
    }
    HWND control = info.hwndFocus;
    while (GetParent(control) != nullptr && GetParent(control) != dialog_) {
        control = GetParent(control);
    }
    return GetDlgCtrlID(control);
}

void SettingsWindow::Key(WPARAM key, bool alt) const
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog_, nullptr), &info);
    const HWND target = info.hwndFocus != nullptr ? info.hwndFocus : dialog_;
    if (alt) {
        PostMessageW(target, WM_SYSCHAR, key, 1 << 29);
    } else {
        PostMessageW(target, WM_KEYDOWN, key, 1);
        PostMessageW(target, WM_KEYUP, key, (1u << 31) | (1u << 30) | 1);
    }
}

bool SettingsWindow::WaitForClose()
{
    const HWND dialog = dialog_;
    if (!WaitFor([dialog] { return !IsWindow(dialog); })) {
        return false;
    }
    dialog_ = nullptr;
    return true;
}

bool SettingsWindow::Settle() const
{
    // Posted messages are handled in order: a text limit posted to the
    // window's first edit field now, and seen from here, comes after them.
    // Limits this large hold nobody back.
    static WPARAM mark = 1000000;
    ++mark;
    const HWND field = FindWindowExW(dialog_, nullptr, L"Edit", nullptr);
    PostMessageW(field, EM_SETLIMITTEXT, mark, 0);
    const WPARAM expected = mark;
    return WaitFor([field, expected] {
        return static_cast<WPARAM>(SendMessageW(field, EM_GETLIMITTEXT, 0, 0)) == expected;
    });
}
