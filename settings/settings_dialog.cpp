#include "settings_dialog.h"

#include "settings_key_path.h"
#include "settings_resource.h"
#include "stored_settings.h"

#include <commctrl.h>

#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <string>

namespace {

constexpr wchar_t kWindowTitle[] = L"Tralmo Settings";

// A setting typed as a number, and the words that name it to the user.
struct NumberField {
    std::int32_t FilterSettings::*field;
    int controlId;
    int rangeTextId;
    const wchar_t* name;
    const wchar_t* unit; // before the range in its label; may be empty
};

const NumberField kNumberFields[] = {
    {&FilterSettings::SampleRate, IDC_SAMPLE_RATE, IDC_SAMPLE_RATE_RANGE, L"Sample rate", L"Hz"},
    {&FilterSettings::ItMaxToMix, IDC_VOICES, IDC_VOICES_RANGE, L"Most voices", L""},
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

// In the order of DUMB's qualities, 0 to 2.
const wchar_t* const kQualityNames[] = {
    L"Fastest: no interpolation (grainy on high notes)",
    L"Linear interpolation: smoother",
    L"Cubic interpolation: smoothest",
};
static_assert(sizeof kQualityNames / sizeof kQualityNames[0] ==
              SettingsValueOf(&FilterSettings::ResamplingQuality).highest -
                  SettingsValueOf(&FilterSettings::ResamplingQuality).lowest + 1);

const std::int32_t kCommonSampleRates[] = {8000,  11025, 16000, 22050, 32000,
                                           44100, 48000, 88200, 96000, 192000};

std::wstring Widened(const char* text)
{
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// The words that name a setting to the user.
std::wstring UserName(const SettingsValue& value)
{
    for (const NumberField& number : kNumberFields) {
        if (number.field == value.field) {
            return number.name;
        }
    }
    for (const SwitchField& switchField : kSwitchFields) {
        if (switchField.field == value.field) {
            return switchField.name;
        }
    }
    return kQualityName;
}

std::wstring ControlText(HWND dialog, int controlId)
{
    const HWND control = GetDlgItem(dialog, controlId);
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
    errno = 0;
    const long long parsed = std::wcstoll(begin, &end, 10);
    if (end == begin || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    while (*end == L' ') {
        ++end;
    }
    if (*end != L'\0') {
        return false;
    }
    *number = static_cast<std::int32_t>(parsed);
    return true;
}

std::wstring SystemMessage(LONG error)
{
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message = length > 0 ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    if (message.empty()) {
        message = L"Error " + std::to_wstring(error) + L".";
    }
    return message;
}

class SettingsDialog {
public:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void Initialise(HWND dialog);
    void Show(const FilterSettings& settings);
    void ShowCorrectionNote(const StoredSettings& stored);
    void HideCorrectionNote();
    // Reads the fields into `settings`; false, after telling the user and
    // putting the focus on the field, when one is out of its range.
    bool Read(FilterSettings* settings) const;
    // Checks and saves the fields; false when nothing was saved.
    bool Apply();
    void RefuseField(int controlId, const std::wstring& message) const;

    HWND dialog_ = nullptr;
    HICON icon_ = nullptr;
    // What the switches were shown from: a switch left on keeps its stored
    // nonzero value, as the filter would write it back.
    FilterSettings shownFrom_;
};

void SettingsDialog::Initialise(HWND dialog)
{
    dialog_ = dialog;
    icon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_TRALMO), IMAGE_ICON,
                                          0, 0, LR_DEFAULTSIZE | LR_SHARED));
    SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));

    const FilterSettings defaults;
    for (const NumberField& number : kNumberFields) {
        const SettingsValue& setting = SettingsValueOf(number.field);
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
        if (quality + lowestQuality == defaults.ResamplingQuality) {
            name += L" (default)";
        }
        SendDlgItemMessageW(dialog, IDC_QUALITY, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }

    const StoredSettings stored = ReadStoredSettings();
    Show(stored.inForce);
    ShowCorrectionNote(stored);
}

void SettingsDialog::Show(const FilterSettings& settings)
{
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
}

void SettingsDialog::ShowCorrectionNote(const StoredSettings& stored)
{
    const HWND note = GetDlgItem(dialog_, IDC_CORRECTION_NOTE);
    if (stored.corrected.empty()) {
        HideCorrectionNote();
        return;
    }
    std::wstring names;
    for (const SettingsValue* value : stored.corrected) {
        names += (names.empty() ? L"" : L", ") + UserName(*value);
    }
    const std::wstring text = L"The key holds values out of range or of the wrong type (" + names +
                              L"). Shown is what the filter uses instead; saving stores it.";
    SetWindowTextW(note, text.c_str());
}

void SettingsDialog::HideCorrectionNote()
{
    const HWND note = GetDlgItem(dialog_, IDC_CORRECTION_NOTE);
    // Its own style: the window itself may not be shown yet.
    if ((GetWindowLongW(note, GWL_STYLE) & WS_VISIBLE) == 0) {
        return;
    }
    ShowWindow(note, SW_HIDE);
    // The lines below the note move up into its place.
    RECT noteRect = {};
    RECT belowRect = {};
    GetWindowRect(note, &noteRect);
    GetWindowRect(GetDlgItem(dialog_, IDC_APPLIES_LATER), &belowRect);
    const int rise = belowRect.top - noteRect.top;
    for (const int id : {IDC_APPLIES_LATER, IDC_RESTORE_DEFAULTS, IDOK, IDCANCEL, IDC_APPLY}) {
        const HWND control = GetDlgItem(dialog_, id);
        RECT rect = {};
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&rect), 2);
        SetWindowPos(control, nullptr, rect.left, rect.top - rise, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT dialogRect = {};
    GetWindowRect(dialog_, &dialogRect);
    SetWindowPos(dialog_, nullptr, 0, 0, dialogRect.right - dialogRect.left,
                 dialogRect.bottom - dialogRect.top - rise, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SettingsDialog::RefuseField(int controlId, const std::wstring& message) const
{
    MessageBoxW(dialog_, message.c_str(), kWindowTitle, MB_OK | MB_ICONWARNING);
    const HWND control = GetDlgItem(dialog_, controlId);
    SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

bool SettingsDialog::Read(FilterSettings* settings) const
{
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
    if (quality == CB_ERR) {
        RefuseField(IDC_QUALITY, std::wstring(L"Choose a ") + kQualityName + L".");
        return false;
    }
    settings->ResamplingQuality =
        static_cast<std::int32_t>(quality) + SettingsValueOf(&FilterSettings::ResamplingQuality).lowest;
    for (const SwitchField& switchField : kSwitchFields) {
        const bool on = IsDlgButtonChecked(dialog_, switchField.controlId) == BST_CHECKED;
        const std::int32_t shown = shownFrom_.*switchField.field;
        settings->*switchField.field = on ? (shown != 0 ? shown : 1) : 0;
    }
    return true;
}

bool SettingsDialog::Apply()
{
    FilterSettings settings;
    if (!Read(&settings)) {
        return false;
    }
    const LONG saved = SaveSettings(settings);
    if (saved != ERROR_SUCCESS) {
        const std::wstring message =
            L"The settings could not be saved in HKEY_CURRENT_USER\\" + Widened(kSettingsKeyPath) + L":\n" +
            SystemMessage(saved) + L"\n\nThe window keeps your changes; try again, or Cancel to leave them.";
        MessageBoxW(dialog_, message.c_str(), kWindowTitle, MB_OK | MB_ICONERROR);
        return false;
    }
    const StoredSettings stored = ReadStoredSettings();
    shownFrom_ = settings;
    ShowCorrectionNote(stored);
    return true;
}

INT_PTR CALLBACK SettingsDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<SettingsDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        self = reinterpret_cast<SettingsDialog*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        self->Initialise(dialog);
        return TRUE;
    case WM_COMMAND:
        if (self == nullptr || HIWORD(wParam) != BN_CLICKED) {
            return FALSE;
        }
        switch (LOWORD(wParam)) {
        case IDOK:
            if (self->Apply()) {
                EndDialog(dialog, IDOK);
            }
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDC_APPLY:
            self->Apply();
            return TRUE;
        case IDC_RESTORE_DEFAULTS:
            self->Show(FilterSettings{});
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

} // namespace

void ShowSettingsDialog(HINSTANCE instance)
{
    SettingsDialog dialog;
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SETTINGS), nullptr, SettingsDialog::Procedure,
                    reinterpret_cast<LPARAM>(&dialog));
}
