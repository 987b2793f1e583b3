// tralmo_settings.exe of this build, started on a desktop of the test
// program's own and driven through its controls as a user drives them.
// Wine draws windows only on a display: the tests run under Xvfb, and the
// desktop of their own gets a Wine explorer on that display whatever the
// prefix's other programs were started with.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

// Polls `condition` for up to 20 seconds: whether it came to hold.
bool WaitFor(const std::function<bool()>& condition);

// Makes this thread's desktop one of the program's own; call before the
// thread has any window.
void UseDesktopOfOurOwn();
// Removes what UseDesktopOfOurOwn left in the registry.
void ForgetDesktopOfOurOwn();

class SettingsWindow {
public:
    // Starts the program and waits for its window; the test fails if it does
    // not appear.
    SettingsWindow();
    // Ends the program if its window is still open.
    ~SettingsWindow();
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    bool IsOpen() const { return dialog_ != nullptr; }
    HWND Control(int id) const;
    std::wstring Text(int id) const;
    // Sets the text as a paste does (WM_SETTEXT: also what a number-only
    // field would refuse to have typed).
    void SetText(int id, const std::wstring& text) const;
    // Types `text` into a field (a combo box's edit field) as the keyboard
    // does, one WM_CHAR each, over whatever text is selected there; with
    // `replace` the field's text is selected first.
    void Type(int id, const std::wstring& text, bool replace = true) const;
    // The selected characters of a field (a combo box's edit field): first
    // and one past the last.
    std::pair<int, int> TextSelection(int id) const;
    bool Enabled(int id) const;
    bool Checked(int id) const;
    int Selection(int id) const;
    // Selects a list's entry and notifies the window as a click on it does.
    void Select(int id, int index) const;
    bool Visible(int id) const;
    // A click on a button that opens nothing modal; OK's and Cancel's are
    // posted (wait for the program to end, or poll).
    void Click(int id) const;
    // A click that shows a message box: its text, once OK closed it. Empty
    // (and the test fails) when none came.
    std::wstring ClickForMessage(int id) const;
    // The control that has the keyboard focus in the window, or the control
    // whose child has it (a combo box's edit field).
    int FocusedControlId() const;
    // A key as the keyboard sends it to the focused control: WM_KEYDOWN, or
    // with `alt` the WM_SYSCHAR that Alt and the key give. Posted: poll for
    // its effect.
    void Key(WPARAM key, bool alt = false) const;
    // Waits for the window to close (after OK, Cancel or Esc): whether it
    // did within a few seconds. Everything it saves is saved by then; the
    // program ends by itself soon after (Wine takes 2 s to end a process
    // that had a window, which the tests need not wait for).
    bool WaitForClose();
    // Waits until the program has handled what was posted to it so far
    // (keys included): whether it did.
    bool Settle() const;

private:
    PROCESS_INFORMATION process_ = {};
    HWND dialog_ = nullptr;
};
