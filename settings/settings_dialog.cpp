/*
 * Shows the stored settings in a modal dialog and saves them when the user applies a change.
 * Tables tie each number and switch to its control, and the same loops over them fill the fields,
 * read them back and word the messages. On opening, the stored values are read, brought into the
 * offered ranges and shown, with a note on those that appear differently. From then on an edit
 * sets changed_, and only OK or Apply with changed_ set checks the fields and writes them.
 * Restoring the defaults just refills the fields and counts as such an edit.
 */
#include "settings_dialog.h"

#include "settings_key_path.h"
#include "settings_resource.h"
#include "stored_settings.h"

#include <commctrl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <string>

namespace {

constexpr wchar_t kWindowTitle[] = L"Tralmo Settings";

// A setting typed as a number, and the words that name it to the user.
struct NumberField {
    // A pointer to member, so one loop can read or write this setting in whichever FilterSettings
    // object it is given.
    std::int32_t FilterSettings::*field;
    int controlId;
    int rangeTextId;
    const wchar_t* name;
    const wchar_t* unit; // before the range in its label; may be empty
};

// The tables are searched by their member pointers. A setting in neither this table nor the
// switches is taken for the resampling quality by UserName and Amount, so a new setting needs a
// row in one of them.
const NumberField kNumberFields[] = {
    {&FilterSettings::SampleRate, IDC_SAMPLE_RATE, IDC_SAMPLE_RATE_RANGE, L"Sample rate", L"Hz"},
    {&FilterSettings::ItMaxToMix, IDC_VOICES, IDC_VOICES_RANGE, L"Voice limit", L""},
    {&FilterSettings::Volume, IDC_VOLUME, IDC_VOLUME_RANGE, L"Volume", L"%"},
    {&FilterSettings::BufferSize, IDC_BUFFER_SIZE, IDC_BUFFER_SIZE_RANGE, L"Buffer size", L"frames"},
};

// A switch, shown as a check box.
struct SwitchField {
    std::int32_t FilterSettings::*field;
    int controlId;
    const wchar_t* name;
};

const SwitchField kSwitchFields[] = {
    {&FilterSettings::Mono, IDC_MONO, L"Mono"},
    {&FilterSettings::EightBit, IDC_EIGHT_BIT, L"8-bit samples"},
    {&FilterSettings::LoopedPlayback, IDC_LOOPED, L"Loop"},
    {&FilterSettings::InitialRunthrough, IDC_MEASURE_LENGTH, L"Measure the length"},
};

constexpr wchar_t kQualityName[] = L"Resampling quality";

// In the order of DUMB's qualities, 0 to 2: as the list shows them, and as
// the note names them.
const wchar_t* const kQualityNames[] = {
    L"Fastest: no interpolation (grainy on high notes)",
    L"Linear interpolation: smoother",
    L"Cubic interpolation: smoothest",
};
const wchar_t* const kQualityShortNames[] = {
    L"no interpolation",
    L"linear interpolation",
    L"cubic interpolation",
};
// The list's index plus the lowest quality is the stored value, so there must be exactly one name
// for each value in the range.
static_assert(std::size(kQualityNames) == SettingsValueOf(&FilterSettings::ResamplingQuality).highest -
                                              SettingsValueOf(&FilterSettings::ResamplingQuality).lowest + 1);
static_assert(std::size(kQualityShortNames) == std::size(kQualityNames));

// Only suggestions: any rate within the setting's range can also be typed into the box.
const std::int32_t kCommonSampleRates[] = {8000,  11025, 16000, 22050, 32000,
                                           44100, 48000, 88200, 96000, 192000};

std::wstring Widened(const char* text)
{
    // Each char becomes one wchar_t without any code page conversion, which is right for ASCII
    // text only.
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

const NumberField* NumberFieldOf(const SettingsValue& value)
{
    for (const NumberField& number : kNumberFields) {
        if (number.field == value.field) {
            return &number;
        }
    }
    return nullptr;
}

bool IsSwitch(const SettingsValue& value)
{
    for (const SwitchField& switchField : kSwitchFields) {
        if (switchField.field == value.field) {
            return true;
        }
    }
    return false;
}

// The words that name a setting to the user.
std::wstring UserName(const SettingsValue& value)
{
    if (const NumberField* number = NumberFieldOf(value)) {
        return number->name;
    }
    for (const SwitchField& switchField : kSwitchFields) {
        if (switchField.field == value.field) {
            return switchField.name;
        }
    }
    return kQualityName;
}

// A setting's value as the user reads it: "48000 Hz", "75%", "on", "cubic
// interpolation"; a stored number the window cannot name, as a number.
std::wstring Amount(const SettingsValue& value, std::int32_t number)
{
    // Any nonzero number counts as on, so a stored 5 reads "on".
    if (IsSwitch(value)) {
        return number != 0 ? L"on" : L"off";
    }
    if (const NumberField* field = NumberFieldOf(value)) {
        std::wstring unit = field->unit;
        if (number == 1 && unit == L"frames") {
            unit = L"frame";
        }
        if (unit.empty()) {
            return std::to_wstring(number);
        }
        // The percent sign stands right after the number and other units after a space: "75%" but
        // "48000 Hz".
        return std::to_wstring(number) + (unit == L"%" ? L"" : L" ") + unit;
    }
    // Qualities start at index 0 of the names whatever the lowest value is. A stored number
    // outside the names, such as 3 where the range is 0 to 2, is given as plain digits below.
    const std::int32_t index = number - SettingsValueOf(&FilterSettings::ResamplingQuality).lowest;
    if (index < 0 || index >= static_cast<std::int32_t>(std::size(kQualityShortNames))) {
        return std::to_wstring(number);
    }
    return kQualityShortNames[index];
}

// What the window shows for a setting: the value a filter plays with,
// brought into the range the window offers (the filter takes some values
// the window does not offer, such as a Volume of 900).
std::int32_t ShownValue(const SettingsValue& value, const FilterSettings& inForce)
{
    const std::int32_t playedWith = inForce.*value.field;
    if (IsSwitch(value)) {
        return playedWith; // any nonzero value is on, and kept as it is
    }
    return std::clamp(playedWith, value.lowest, value.highest);
}

// The note's line for a stored value that the window shows differently, and
// why; empty when it shows the value as stored.
std::wstring NoteLine(std::size_t index, const StoredSettings& stored)
{
    const SettingsValue& value = kSettingsValues[index];
    const std::wstring name = UserName(value);
    const FilterSettings defaults;
    const std::int32_t playedWith = stored.inForce.*value.field;
    const std::int32_t shown = ShownValue(value, stored.inForce);
    // A value that is missing needs no note, and one that is no number can only be explained by
    // its form. Only a stored number goes on to the comparisons below.
    switch (stored.forms[index]) {
    case StoredForm::Missing:
        return L"";
    case StoredForm::Text:
        return name + L" is stored as text, which Tralmo does not read: it uses the default, " +
               Amount(value, defaults.*value.field) + L".";
    case StoredForm::OtherData:
        return name + L" is stored in a form Tralmo does not read: it uses the default, " +
               Amount(value, defaults.*value.field) + L".";
    case StoredForm::Number:
        break;
    }
    const std::int32_t asStored = stored.stored.*value.field;
    // Tested first: the filter itself replaced the stored number, which matters more to the user
    // than the window's narrower range.
    if (playedWith != asStored) {
        return name + L" is stored as " + Amount(value, asStored) + L", outside what Tralmo takes: it uses " +
               Amount(value, playedWith) + L".";
    }
    // Here the filter does play the stored number, but the window had to clamp it. A shown value
    // lower than the played one means that it lay above the highest offered. Switches never come
    // here, as ShownValue gives them back unchanged.
    if (shown != playedWith) {
        return name + L" is stored as " + Amount(value, asStored) + L", " +
               (shown < playedWith ? L"above the highest" : L"below the lowest") + L" offered here, " +
               Amount(value, shown) + L": Tralmo plays with it until you save a change here.";
    }
    return L"";
}

std::wstring ControlText(HWND dialog, int controlId)
{
    const HWND control = GetDlgItem(dialog, controlId);
    // The extra character is room for the terminator that GetWindowTextW writes. The string is
    // then cut to the count really copied, since the length asked for beforehand may be too large.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A whole decimal number, with an optional sign and surrounding spaces, that
// fits 32 bits.
bool ParseNumber(const std::wstring& text, std::int32_t* number)
{
    const wchar_t* begin = text.c_str();
    while (*begin == L' ') {
        ++begin;
    }
    wchar_t* end = nullptr;
    // wcstoll reports overflow only through errno and never clears it, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    const long long parsed = std::wcstoll(begin, &end, 10);
    // `end == begin` means that no digits were found. 5000000000 fits 64 bits and leaves errno
    // alone, so it takes the comparison with INT32_MAX to refuse it.
    if (end == begin || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    while (*end == L' ') {
        ++end;
    }
    // Anything left after the digits and spaces refuses the entry: "12.5" stops at the point and
    // is not taken as 12.
    if (*end != L'\0') {
        return false;
    }
    *number = static_cast<std::int32_t>(parsed);
    return true;
}

std::wstring SystemMessage(LONG error)
{
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function allocates the text and stores its address
    // through the cast pointer, so it has to be freed with LocalFree. On failure the pointer stays
    // null, which LocalFree accepts.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message = length > 0 ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    // System messages end in a line break, which would leave a gap before the text that follows in
    // the box.
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    if (message.empty()) {
        message = L"Error " + std::to_wstring(error) + L".";
    }
    return message;
}

// The state of one open dialog. The window keeps a plain pointer to it in DWLP_USER, so the object
// must outlive the window.
class SettingsDialog {
public:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void Initialise(HWND dialog);
    void Show(const FilterSettings& settings);
    // One line for each stored value shown differently; none hides the note.
    void ShowNote(const StoredSettings& stored);
    // Makes the note `heightPixels` tall (0: hidden) and moves what is below.
    void LayOutNote(int heightPixels);
    int NoteHeightFor(const std::wstring& text) const;
    void Centre() const;
    // A field changed at the user's hand: Apply is then enabled.
    void Changed();
    // Reads the fields into `settings`; false, after telling the user and
    // putting the focus on the field with its text selected, when one is out
    // of its range.
    bool Read(FilterSettings* settings) const;
    // Checks and saves the fields; false when nothing was saved.
    bool Apply();
    void RefuseField(int controlId, const std::wstring& message) const;
    void OnCommand(int controlId, int notification);

    HWND dialog_ = nullptr;
    HICON icon_ = nullptr;
    // What the fields were filled from: a switch left on keeps its stored
    // nonzero value, as the filter would write it back.
    FilterSettings shownFrom_;
    // Set while the window fills its own fields, whose notifications are
    // then no change of the user's.
    bool filling_ = false;
    // True from the user's first edit until a successful save. It decides whether OK and Apply
    // write anything.
    bool changed_ = false;
    // Where the note's top is, and the space between it and the line below,
    // in the dialog's client pixels.
    int noteTop_ = 0;
    int noteGap_ = 0;
};

void SettingsDialog::Initialise(HWND dialog)
{
    // Set before anything else, since the methods called below reach the controls through it.
    dialog_ = dialog;
    // LR_SHARED leaves the icon to the system, so it must not be destroyed here.
    icon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_TRALMO), IMAGE_ICON,
                                          0, 0, LR_DEFAULTSIZE | LR_SHARED));
    SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));

    const FilterSettings defaults;
    for (const NumberField& number : kNumberFields) {
        const SettingsValue& setting = SettingsValueOf(number.field);
        // Makes a label such as "Hz (lowest to highest; default value)"; a setting without a unit
        // starts at the bracket.
        std::wstring range = std::wstring(number.unit) + (number.unit[0] != L'\0' ? L" (" : L"(") +
                             std::to_wstring(setting.lowest) + L" to " + std::to_wstring(setting.highest) +
                             L"; default " + std::to_wstring(defaults.*number.field) + L")";
        SetDlgItemTextW(dialog, number.rangeTextId, range.c_str());
    }
    for (const int spin : {IDC_VOICES_SPIN, IDC_VOLUME_SPIN}) {
        const SettingsValue& setting =
            SettingsValueOf(spin == IDC_VOICES_SPIN ? &FilterSettings::ItMaxToMix : &FilterSettings::Volume);
        SendDlgItemMessageW(dialog, spin, UDM_SETRANGE32, static_cast<WPARAM>(setting.lowest),
                            setting.highest);
    }
    for (const std::int32_t rate : kCommonSampleRates) {
        SendDlgItemMessageW(dialog, IDC_SAMPLE_RATE, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(std::to_wstring(rate).c_str()));
    }
    const std::int32_t lowestQuality = SettingsValueOf(&FilterSettings::ResamplingQuality).lowest;
    for (std::int32_t quality = 0; quality < static_cast<std::int32_t>(std::size(kQualityNames)); ++quality) {
        std::wstring name = kQualityNames[quality];
        // The default is marked by value, not by position, so the mark follows if the default
        // changes.
        if (quality + lowestQuality == defaults.ResamplingQuality) {
            name += L" (default)";
        }
        SendDlgItemMessageW(dialog, IDC_QUALITY, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }

    RECT note = {};
    RECT below = {};
    GetWindowRect(GetDlgItem(dialog, IDC_CORRECTION_NOTE), &note);
    GetWindowRect(GetDlgItem(dialog, IDC_APPLIES_LATER), &below);
    // A RECT is passed as its two corner points, turning screen coordinates into the dialog's
    // client coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&note), 2);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&below), 2);
    // Measured while the controls still stand where the dialog template put them. LayOutNote moves
    // them later, so these two distances could not be found again afterwards.
    noteTop_ = note.top;
    noteGap_ = below.top - note.bottom;

    const StoredSettings stored = ReadStoredSettings();
    FilterSettings shown;
    for (const SettingsValue& value : kSettingsValues) {
        shown.*value.field = ShownValue(value, stored.inForce);
    }
    // Centre comes last because ShowNote may change the dialog's height.
    Show(shown);
    ShowNote(stored);
    Centre();
}

void SettingsDialog::Show(const FilterSettings& settings)
{
    // Setting an edit field's text sends EN_CHANGE before the call returns, so the flag covers
    // those notifications, and Changed ignores them.
    filling_ = true;
    shownFrom_ = settings;
    for (const NumberField& number : kNumberFields) {
        SetDlgItemTextW(dialog_, number.controlId, std::to_wstring(settings.*number.field).c_str());
    }
    const std::int32_t lowestQuality = SettingsValueOf(&FilterSettings::ResamplingQuality).lowest;
    SendDlgItemMessageW(dialog_, IDC_QUALITY, CB_SETCURSEL,
                        static_cast<WPARAM>(settings.ResamplingQuality - lowestQuality), 0);
    for (const SwitchField& switchField : kSwitchFields) {
        CheckDlgButton(dialog_, switchField.controlId,
                       settings.*switchField.field != 0 ? BST_CHECKED : BST_UNCHECKED);
    }
    filling_ = false;
}

void SettingsDialog::ShowNote(const StoredSettings& stored)
{
    std::wstring lines;
    for (std::size_t i = 0; i < std::size(kSettingsValues); ++i) {
        const std::wstring line = NoteLine(i, stored);
        if (!line.empty()) {
            lines += L"\u2022 " + line + L"\n";
        }
    }
    // Also reached after a save, when a note that was showing may have nothing left to say.
    if (lines.empty()) {
        LayOutNote(0);
        return;
    }
    const std::wstring text = L"Some stored settings are shown differently:\n" + lines +
                              L"Saving a change stores what the window shows.";
    SetDlgItemTextW(dialog_, IDC_CORRECTION_NOTE, text.c_str());
    LayOutNote(NoteHeightFor(text));
}

int SettingsDialog::NoteHeightFor(const std::wstring& text) const
{
    const HWND note = GetDlgItem(dialog_, IDC_CORRECTION_NOTE);
    RECT client = {};
    GetClientRect(note, &client);
    // The width is fixed to the control's, and DT_CALCRECT extends the bottom to fit the wrapped
    // text without drawing it.
    RECT needed = {0, 0, client.right, 0};
    const HDC context = GetDC(note);
    // A new device context does not have the control's font; measuring without selecting it would
    // give the height for another font. The old font goes back in before the context is released.
    const HGDIOBJ oldFont =
        SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageW(note, WM_GETFONT, 0, 0)));
    // The flags a static control of the note's style draws its text with.
    DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(context, oldFont);
    ReleaseDC(note, context);
    return needed.bottom;
}

void SettingsDialog::LayOutNote(int heightPixels)
{
    const HWND note = GetDlgItem(dialog_, IDC_CORRECTION_NOTE);
    RECT noteRect = {};
    GetWindowRect(note, &noteRect);
    // A hidden note keeps a height of one pixel, and its width is left as it was in both cases.
    SetWindowPos(note, nullptr, 0, 0, noteRect.right - noteRect.left, std::max(heightPixels, 1),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (heightPixels > 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));

    // The lines below the note follow its bottom.
    RECT belowRect = {};
    GetWindowRect(GetDlgItem(dialog_, IDC_APPLIES_LATER), &belowRect);
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&belowRect), 2);
    // With the note's top at 100, a gap of 8 and a height of 40, the line below goes to 148; with
    // the note hidden it goes to 100 and takes the note's place.
    const int belowTop = heightPixels > 0 ? noteTop_ + heightPixels + noteGap_ : noteTop_;
    // Taken from where the line stands now, so repeated calls do not add up. Going from 148 back
    // to 100 gives -48, and the dialog becomes 48 pixels shorter.
    const int shift = belowTop - belowRect.top;
    if (shift == 0) {
        return;
    }
    // Every control below the note must be in this list, or it would stay behind when the others
    // move.
    for (const int id : {IDC_APPLIES_LATER, IDC_RESTORE_DEFAULTS, IDOK, IDCANCEL, IDC_APPLY}) {
        const HWND control = GetDlgItem(dialog_, id);
        RECT rect = {};
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&rect), 2);
        SetWindowPos(control, nullptr, rect.left, rect.top + shift, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT dialogRect = {};
    GetWindowRect(dialog_, &dialogRect);
    // The top left corner stays where it is, so the dialog grows or shrinks at its bottom edge.
    SetWindowPos(dialog_, nullptr, 0, 0, dialogRect.right - dialogRect.left,
                 dialogRect.bottom - dialogRect.top + shift, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(dialog_, nullptr, TRUE);
}

void SettingsDialog::Centre() const
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(dialog_, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return;
    }
    RECT rect = {};
    GetWindowRect(dialog_, &rect);
    // The work area leaves out the taskbar.
    const RECT& area = monitor.rcWork;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // A dialog larger than the work area would give a negative margin; 0 keeps its top left
    // corner, and so its title bar, on the screen.
    SetWindowPos(dialog_, nullptr, area.left + std::max(0L, (area.right - area.left - width) / 2),
                 area.top + std::max(0L, (area.bottom - area.top - height) / 2), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SettingsDialog::Changed()
{
    // Apply needs enabling only once, so further edits return at once until a save clears
    // changed_.
    if (filling_ || changed_) {
        return;
    }
    changed_ = true;
    EnableWindow(GetDlgItem(dialog_, IDC_APPLY), TRUE);
}

void SettingsDialog::RefuseField(int controlId, const std::wstring& message) const
{
    MessageBoxW(dialog_, message.c_str(), kWindowTitle, MB_OK | MB_ICONWARNING);
    const HWND control = GetDlgItem(dialog_, controlId);
    // Moving the focus by this message, not by SetFocus, lets the dialog manager keep its default
    // button right. TRUE says that wParam is the control's handle.
    SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    // An edit field gets its text selected by the focus change; a combo
    // box's needs asking. Typing then replaces the refused entry.
    SendMessageW(control, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

bool SettingsDialog::Read(FilterSettings* settings) const
{
    // Stops at the first field that is refused, so the user sees one message at a time. Fields
    // before it are already written to `settings` by then, so the caller must discard the object
    // on false.
    for (const NumberField& number : kNumberFields) {
        const SettingsValue& setting = SettingsValueOf(number.field);
        std::int32_t value = 0;
        if (!ParseNumber(ControlText(dialog_, number.controlId), &value) || value < setting.lowest ||
            value > setting.highest) {
            RefuseField(number.controlId, std::wstring(number.name) + L" must be a whole number from " +
                                              std::to_wstring(setting.lowest) + L" to " +
                                              std::to_wstring(setting.highest) + L".");
            return false;
        }
        settings->*number.field = value;
    }
    const LRESULT quality = SendDlgItemMessageW(dialog_, IDC_QUALITY, CB_GETCURSEL, 0, 0);
    // CB_ERR means that nothing is selected in the list.
    if (quality == CB_ERR) {
        RefuseField(IDC_QUALITY, std::wstring(L"Choose a ") + kQualityName + L".");
        return false;
    }
    settings->ResamplingQuality =
        static_cast<std::int32_t>(quality) + SettingsValueOf(&FilterSettings::ResamplingQuality).lowest;
    for (const SwitchField& switchField : kSwitchFields) {
        const bool on = IsDlgButtonChecked(dialog_, switchField.controlId) == BST_CHECKED;
        const std::int32_t shown = shownFrom_.*switchField.field;
        // A box left checked keeps the nonzero number it was filled from, say 5; one checked from
        // off becomes 1, and an unchecked one 0.
        settings->*switchField.field = on ? (shown != 0 ? shown : 1) : 0;
    }
    return true;
}

bool SettingsDialog::Apply()
{
    // A local copy, so a refused field or a failed save leaves shownFrom_ as it was.
    FilterSettings settings;
    if (!Read(&settings)) {
        return false;
    }
    const LONG saved = SaveSettings(settings);
    // changed_ stays set on this path, so Apply remains enabled and both it and OK can try again.
    if (saved != ERROR_SUCCESS) {
        const std::wstring message = L"Your settings could not be saved in HKEY_CURRENT_USER\\" +
                                     Widened(kSettingsKeyPath) + L":\n" + SystemMessage(saved) +
                                     L"\n\nYour changes are still in the window: try again, or press Cancel "
                                     L"to close it without saving them.";
        MessageBoxW(dialog_, message.c_str(), kWindowTitle, MB_OK | MB_ICONERROR);
        return false;
    }
    // The saved values are now what the fields stand for, so the next Read keeps a switch's number
    // from these.
    shownFrom_ = settings;
    changed_ = false;
    const HWND apply = GetDlgItem(dialog_, IDC_APPLY);
    // Disabling the button that has the focus would leave the keyboard without a control, so the
    // focus goes to OK first.
    if (GetFocus() == apply) {
        SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog_, IDOK)), TRUE);
    }
    EnableWindow(apply, FALSE);
    // Reads the store again after the save, so the note speaks of what is there now.
    ShowNote(ReadStoredSettings());
    return true;
}

void SettingsDialog::OnCommand(int controlId, int notification)
{
    switch (controlId) {
    case IDOK:
        // Nothing changed: nothing is written, whatever the key holds.
        if (!changed_ || Apply()) {
            // Reached only when there was nothing to save or the save succeeded; after a refused
            // field or a failed save the dialog stays open.
            EndDialog(dialog_, IDOK);
        }
        return;
    case IDCANCEL:
        EndDialog(dialog_, IDCANCEL);
        return;
    case IDC_APPLY:
        if (changed_) {
            Apply();
        }
        return;
    case IDC_RESTORE_DEFAULTS:
        // Fills the fields only; the stored settings stay until OK or Apply. Show also makes the
        // defaults the values that switches are read against.
        Show(FilterSettings{});
        // What the note said of the stored values no longer concerns the fields.
        LayOutNote(0);
        // Show has cleared filling_ by now, so this call counts. The notifications sent while it
        // was filling did not.
        Changed();
        return;
    default:
        break;
    }
    // The control is checked along with the code, because notification codes have a meaning only
    // for their own kind of control.
    const bool edited = notification == EN_CHANGE &&
                        (controlId == IDC_VOICES || controlId == IDC_VOLUME || controlId == IDC_BUFFER_SIZE);
    // A combo box reports typing and picking from the list by different codes, and both are
    // changes.
    const bool listChanged = (notification == CBN_EDITCHANGE || notification == CBN_SELCHANGE) &&
                             (controlId == IDC_SAMPLE_RATE || controlId == IDC_QUALITY);
    bool switched = false;
    for (const SwitchField& switchField : kSwitchFields) {
        switched = switched || (notification == BN_CLICKED && controlId == switchField.controlId);
    }
    if (edited || listChanged || switched) {
        Changed();
    }
}

INT_PTR CALLBACK SettingsDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<SettingsDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        self = reinterpret_cast<SettingsDialog*>(lParam);
        // Stored before Initialise runs, because filling the fields sends WM_COMMAND back to this
        // procedure, which finds the object through this value.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        self->Initialise(dialog);
        // TRUE lets the dialog manager give the focus to the first control.
        return TRUE;
    case WM_COMMAND:
        // Controls can send notifications before WM_INITDIALOG has stored the pointer.
        if (self == nullptr) {
            return FALSE;
        }
        self->OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void ShowSettingsDialog(HINSTANCE instance)
{
    SettingsDialog dialog;
    // The call returns only when the dialog has closed, so the local object outlives the window
    // that points to it.
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SETTINGS), nullptr, SettingsDialog::Procedure,
                    reinterpret_cast<LPARAM>(&dialog));
}
