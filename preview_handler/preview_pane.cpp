/*
 * Shows a file's contents in a child window and, for a module, plays it through a media session.
 * Create keeps the contents and builds the controls from them, Layout places them, and the window
 * procedure passes clicks, bar moves and timer ticks to the playback methods. The first Play opens
 * the session; a timer then polls it and moves the bar and the play time until StopPlayback. The
 * flags playing_, ended_ and dragging_ steer these methods, and lastBarPosition_ carries the bar's
 * place into a session not yet open. Destroy undoes it all, so that Create can follow.
 */
#include "preview_pane.h"

#include "dll_entry.h"
#include "module_media_source.h"

#include <commctrl.h>
#include <mfapi.h>

#include <algorithm>
#include <new>

namespace {

constexpr UINT_PTR kPollTimer = 1;
// While the session starts the first sample is near: looked for often. Then
// often enough for the play time.
constexpr UINT kStartingPollMilliseconds = 10;
constexpr UINT kPlayingPollMilliseconds = 100;
constexpr REFERENCE_TIME kReferencePerMillisecond = 10000;
constexpr int kLineStepMilliseconds = 1000;
constexpr int kPageStepMilliseconds = 10000;

// Layout, in pixels at 96 DPI.
constexpr int kMargin = 12;
constexpr int kGap = 8;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kTimeWidth = 110;

HWND Control(HWND pane, int id)
{
    return GetDlgItem(pane, id);
}

void SetText(HWND pane, int id, const std::wstring& text)
{
    SetWindowTextW(Control(pane, id), text.c_str());
}

int SystemDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : 96;
}

LOGFONTW MessageFont()
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        LOGFONTW font = {};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
        return font;
    }
    return metrics.lfMessageFont;
}

int FontHeightPixels(HWND window, HFONT font)
{
    HDC dc = GetDC(window);
    if (dc == nullptr) {
        return 16;
    }
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return metrics.tmHeight > 0 ? metrics.tmHeight : 16;
}

// Joins the facts with middle dots: 4 channels and a length of 90 s give the format's name,
// "module", "4 channels" and "1:30". A channel count of 0 is left out.
std::wstring DetailsText(const PreviewContents& contents)
{
    std::wstring text = contents.format + L" module";
    if (contents.channels > 0) {
        text += L" \x00B7 " + std::to_wstring(contents.channels) +
                (contents.channels == 1 ? L" channel" : L" channels");
    }
    text += L" \x00B7 ";
    text += contents.lengthReference >= 0 ? LengthText(contents.lengthReference) : L"length unknown";
    return text;
}

} // namespace

HRESULT PreviewPane::Create(HWND parent, const RECT& bounds, PreviewContents contents, const PaneVisuals& visuals)
{
    Destroy();
    const HINSTANCE module = DllModuleHandle();
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    // The class outlives the pane, so a later Create finds it registered. If another registration
    // gets in between the look and the call, ERROR_CLASS_ALREADY_EXISTS counts as success.
    if (!GetClassInfoExW(module, kPreviewPaneClass, &windowClass)) {
        windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = module;
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.lpszClassName = kPreviewPaneClass;
        if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            return HRESULT_FROM_WIN32(GetLastError());
        }
    }
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    // Set before the window exists, because CreateWindowExW already sends messages to Handle, and
    // Layout and painting read these members.
    contents_ = std::move(contents);
    visuals_ = visuals;
    dpi_ = SystemDpi();
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, kPreviewPaneClass, L"", WS_CHILD | WS_CLIPCHILDREN,
                              bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                              parent, nullptr, module, this);
    if (window_ == nullptr) {
        return HRESULT_FROM_WIN32(GetLastError());
    }
    // Controls come first: ApplyVisuals gives its fonts only to children that exist, and Layout
    // needs the heights of those fonts.
    MakeControls();
    ApplyVisuals();
    Layout();
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    return S_OK;
}

// Makes the title, then either the notice or the player's controls. Creation order is also Tab
// order: song message, Play, bar. The controls start with no size; Layout gives them one.
void PreviewPane::MakeControls()
{
    const HINSTANCE module = DllModuleHandle();
    auto make = [&](DWORD extendedStyle, const wchar_t* windowClass, DWORD style, int id) {
        CreateWindowExW(extendedStyle, windowClass, L"", WS_CHILD | style, 0, 0, 0, 0, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), module, nullptr);
    };
    make(0, L"STATIC", WS_VISIBLE | SS_NOPREFIX | SS_ENDELLIPSIS, kPreviewTitleId);
    SetText(window_, kPreviewTitleId, contents_.title);
    if (!contents_.isModule) {
        make(0, L"STATIC", WS_VISIBLE | SS_NOPREFIX, kPreviewNoticeId);
        SetText(window_, kPreviewNoticeId, contents_.notice);
        return;
    }
    make(0, L"STATIC", WS_VISIBLE | SS_NOPREFIX | SS_ENDELLIPSIS, kPreviewDetailsId);
    SetText(window_, kPreviewDetailsId, DetailsText(contents_));
    // The song message keeps its lines: no word wrap across them beyond the pane's width.
    make(0, L"EDIT",
         (contents_.songMessage.empty() ? 0 : WS_VISIBLE) | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
             ES_AUTOVSCROLL,
         kPreviewMessageId);
    SetText(window_, kPreviewMessageId, contents_.songMessage);
    make(0, L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kPreviewPlayId);
    make(0, TRACKBAR_CLASSW, WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS, kPreviewPositionBarId);
    make(0, L"STATIC", WS_VISIBLE | SS_NOPREFIX | SS_RIGHT, kPreviewTimeId);
    const HWND bar = Control(window_, kPreviewPositionBarId);
    // The bar takes an int, so the length is capped. 90 s is 900,000,000 units and gives 90,000;
    // an unknown length, -1, gives 0 and leaves the bar disabled.
    const int lengthMilliseconds =
        contents_.lengthReference > 0
            ? static_cast<int>(std::min<REFERENCE_TIME>(contents_.lengthReference / kReferencePerMillisecond,
                                                        0x7fffffff))
            : 0;
    SendMessageW(bar, TBM_SETRANGEMIN, FALSE, 0);
    SendMessageW(bar, TBM_SETRANGEMAX, TRUE, lengthMilliseconds);
    SendMessageW(bar, TBM_SETLINESIZE, 0, kLineStepMilliseconds);
    SendMessageW(bar, TBM_SETPAGESIZE, 0, kPageStepMilliseconds);
    EnableWindow(bar, lengthMilliseconds > 0);
    ShowPlaying(false);
    // Puts lastBarPosition_ at 0, so a first Play without a bar move starts at the beginning.
    ShowPosition(0);
}

// Builds the fonts and the brush from the host's choices or the system's, hands the fonts to the
// controls and only then deletes the old ones, which the controls used until that moment.
void PreviewPane::ApplyVisuals()
{
    if (window_ == nullptr) {
        return;
    }
    LOGFONTW font = visuals_.hasFont ? visuals_.font : MessageFont();
    LOGFONTW title = font;
    title.lfWeight = FW_BOLD;
    // A third larger than the text: a height of -12 gives -16. A font with height 0 leaves its
    // size to the system, so the title takes 12 points instead, which is -16 at 96 DPI.
    title.lfHeight = font.lfHeight != 0 ? MulDiv(font.lfHeight, 4, 3) : -MulDiv(12, dpi_, 72);
    HFONT newFont = CreateFontIndirectW(&font);
    HFONT newTitleFont = CreateFontIndirectW(&title);
    HBRUSH newBrush =
        CreateSolidBrush(visuals_.hasBackground ? visuals_.background : GetSysColor(COLOR_WINDOW));
    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const bool isTitle = GetDlgCtrlID(child) == kPreviewTitleId;
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(isTitle ? newTitleFont : newFont), FALSE);
    }
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
    if (titleFont_ != nullptr) {
        DeleteObject(titleFont_);
    }
    if (backgroundBrush_ != nullptr) {
        DeleteObject(backgroundBrush_);
    }
    font_ = newFont;
    titleFont_ = newTitleFont;
    backgroundBrush_ = newBrush;
    Layout();
    InvalidateRect(window_, nullptr, TRUE);
}

// Fills the window from both ends: title and details from the top, the Play row from the bottom,
// the song message in what is left. The max calls keep sizes from going negative in a small
// window, where the Play row stops below the details instead of climbing over them.
void PreviewPane::Layout()
{
    if (window_ == nullptr) {
        return;
    }
    RECT client = {};
    GetClientRect(window_, &client);
    const int margin = Scaled(kMargin);
    const int gap = Scaled(kGap);
    const int width = std::max<int>(0, client.right - 2 * margin);
    const int lineHeight = FontHeightPixels(window_, font_) + Scaled(2);
    const int titleHeight = FontHeightPixels(window_, titleFont_) + Scaled(2);
    int y = margin;
    MoveWindow(Control(window_, kPreviewTitleId), margin, y, width, titleHeight, TRUE);
    y += titleHeight + gap;
    if (!contents_.isModule) {
        MoveWindow(Control(window_, kPreviewNoticeId), margin, y, width,
                   std::max<int>(lineHeight, client.bottom - margin - y), TRUE);
        return;
    }
    MoveWindow(Control(window_, kPreviewDetailsId), margin, y, width, lineHeight, TRUE);
    y += lineHeight + gap;
    const int buttonHeight = std::max(Scaled(kButtonHeight), lineHeight + Scaled(6));
    const int controlsTop = std::max<int>(y, client.bottom - margin - buttonHeight);
    MoveWindow(Control(window_, kPreviewMessageId), margin, y, width, std::max(0, controlsTop - gap - y), TRUE);
    const int buttonWidth = Scaled(kButtonWidth);
    const int timeWidth = Scaled(kTimeWidth);
    MoveWindow(Control(window_, kPreviewPlayId), margin, controlsTop, buttonWidth, buttonHeight, TRUE);
    const int barLeft = margin + buttonWidth + gap;
    // At 96 DPI a client area 400 wide has a width of 376; the bar starts at 100 and gets 376 - 80
    // - 110 - 16 = 170, so the time field runs from 278 to 388, where the right margin begins.
    const int barWidth = std::max(0, width - buttonWidth - timeWidth - 2 * gap);
    MoveWindow(Control(window_, kPreviewPositionBarId), barLeft, controlsTop, barWidth, buttonHeight, TRUE);
    MoveWindow(Control(window_, kPreviewTimeId), barLeft + barWidth + gap,
               controlsTop + (buttonHeight - lineHeight) / 2, timeWidth, lineHeight, TRUE);
}

void PreviewPane::SetBounds(HWND parent, const RECT& bounds)
{
    if (window_ == nullptr) {
        return;
    }
    if (GetParent(window_) != parent) {
        SetParent(window_, parent);
    }
    MoveWindow(window_, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
}

void PreviewPane::SetVisuals(const PaneVisuals& visuals)
{
    visuals_ = visuals;
    ApplyVisuals();
}

// Takes the focus as it enters the pane, at the first control or, coming backwards, at the last.
// Searching backwards from the first control wraps round to the last.
void PreviewPane::FocusEnd(bool last)
{
    if (window_ == nullptr) {
        return;
    }
    HWND first = GetNextDlgTabItem(window_, nullptr, FALSE);
    HWND target = last && first != nullptr ? GetNextDlgTabItem(window_, first, TRUE) : first;
    SetFocus(target != nullptr ? target : window_);
}

// True means the key is used up; false leaves it to the caller. Only key presses aimed at the pane
// or its children are considered.
bool PreviewPane::HandleKey(const MSG& message)
{
    if (window_ == nullptr || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) {
        return false;
    }
    if (message.message != WM_KEYDOWN) {
        return false;
    }
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    if (message.wParam == VK_SPACE && !control && !alt && contents_.isModule) {
        TogglePlayback();
        return true;
    }
    if (message.wParam == VK_TAB && !control && !alt) {
        const bool backwards = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        HWND first = GetNextDlgTabItem(window_, nullptr, FALSE);
        if (first == nullptr) {
            return false;
        }
        HWND last = GetNextDlgTabItem(window_, first, TRUE);
        HWND focus = GetFocus();
        if (focus != nullptr && focus != window_ && !IsChild(window_, focus)) {
            focus = nullptr;
        }
        // Past the last control (or before the first) the frame moves on.
        if ((!backwards && focus == last) || (backwards && focus == first)) {
            return false;
        }
        HWND next = focus == nullptr || focus == window_ ? (backwards ? last : first)
                                                         : GetNextDlgTabItem(window_, focus, backwards);
        SetFocus(next);
        return true;
    }
    return false;
}

void PreviewPane::TogglePlayback()
{
    if (!contents_.isModule) {
        return;
    }
    if (playing_) {
        session_.Pause();
        ShowPlaying(false);
        return;
    }
    if (!session_.IsOpen()) {
        StartPlayback();
        return;
    }
    // At the end of the module Play means from the start again, so the session is rewound before
    // it resumes.
    if (ended_) {
        session_.Seek(0);
        ended_ = false;
    }
    const HRESULT hr = session_.Resume();
    if (FAILED(hr)) {
        ShowFailure(L"Playback cannot go on.");
        return;
    }
    ShowPlaying(true);
}

// Starts Media Foundation, makes a source from the module's bytes and opens the session on it. A
// failure after MFStartup goes through StopPlayback, so the next Play begins afresh from a closed
// state.
void PreviewPane::StartPlayback()
{
    if (!mediaFoundationStarted_) {
        if (FAILED(MFStartup(MF_VERSION, MFSTARTUP_FULL))) {
            ShowFailure(L"Media Foundation cannot start.");
            return;
        }
        mediaFoundationStarted_ = true;
    }
    HRESULT hr = ModuleMediaSource::Create(contents_.bytes, source_.Receive());
    if (SUCCEEDED(hr)) {
        // From where the bar was moved to before the first Play.
        const REFERENCE_TIME from = lastBarPosition_ > 0 ? lastBarPosition_ * kReferencePerMillisecond : 0;
        // A lastBarPosition_ of 45,000 ms becomes 450,000,000 units. The seek waits for Open to
        // succeed, as SeekTo too seeks only in an open session.
        hr = session_.Open(source_.Get(), nullptr);
        if (SUCCEEDED(hr) && from > 0) {
            session_.Seek(from);
        }
    }
    if (FAILED(hr)) {
        StopPlayback();
        ShowFailure(L"This module cannot be played.");
        return;
    }
    ended_ = false;
    ShowPlaying(true);
    timerFast_ = true;
    SetTimer(window_, kPollTimer, kStartingPollMilliseconds, nullptr);
}

// Undoes StartPlayback in reverse, from whatever stage it got to: the session closes first, then
// the source is shut down, and Media Foundation goes last because both depend on it. Leaves
// playing_ false but keeps lastBarPosition_, so a Play after a failure reopens at the position
// last shown.
void PreviewPane::StopPlayback()
{
    if (window_ != nullptr) {
        KillTimer(window_, kPollTimer);
    }
    session_.Close();
    if (source_) {
        // Ignored on purpose: there is nothing left to do with a source that fails it.
        source_->Shutdown();
        source_ = nullptr;
    }
    if (mediaFoundationStarted_) {
        MFShutdown();
        mediaFoundationStarted_ = false;
    }
    playing_ = false;
}

// With no session open the position is only shown, which also stores it in lastBarPosition_ for
// StartPlayback to seek to.
void PreviewPane::SeekTo(REFERENCE_TIME positionReference)
{
    if (session_.IsOpen()) {
        session_.Seek(positionReference);
        ended_ = false;
    }
    ShowPosition(positionReference);
}

void PreviewPane::OnTimer()
{
    if (!session_.IsOpen()) {
        KillTimer(window_, kPollTimer);
        return;
    }
    // Held by value, so the kind of failure can still be read after StopPlayback has closed the
    // session.
    const SessionStatus status = session_.Poll(0);
    if (status.progress == SessionProgress::Failed) {
        StopPlayback();
        ShowFailure(status.failure == SessionFailure::AudioPath ? L"No audio device to play to."
                                                                : L"Playback failed.");
        return;
    }
    if (status.progress == SessionProgress::Ended) {
        ended_ = true;
        ShowPlaying(false);
        session_.Pause();
        // Shows the full length, since the last position polled can lie short of it. An unknown
        // length, -1, shows as 0.
        ShowPosition(std::max<REFERENCE_TIME>(contents_.lengthReference, 0));
        return;
    }
    // The first position above 0 shows that playback has got going; setting the same timer id
    // again replaces the fast interval with the slower one.
    if (timerFast_ && status.positionReference > 0) {
        timerFast_ = false;
        SetTimer(window_, kPollTimer, kPlayingPollMilliseconds, nullptr);
    }
    if (!dragging_ && status.positionReference >= 0 && !ended_) {
        ShowPosition(status.positionReference);
    }
}

// Clamps the position to 0 and, where it is known, the length: 95 s in a 90 s module shows as 1:30
// / 1:30 with the bar at 90,000. The result is kept in lastBarPosition_ even while a drag holds
// the bar itself.
void PreviewPane::ShowPosition(REFERENCE_TIME positionReference)
{
    if (window_ == nullptr || !contents_.isModule) {
        return;
    }
    REFERENCE_TIME shown = std::max<REFERENCE_TIME>(positionReference, 0);
    if (contents_.lengthReference > 0) {
        shown = std::min(shown, contents_.lengthReference);
    }
    const int barPosition = static_cast<int>(std::min<REFERENCE_TIME>(shown / kReferencePerMillisecond, 0x7fffffff));
    if (!dragging_) {
        SendMessageW(Control(window_, kPreviewPositionBarId), TBM_SETPOS, TRUE, barPosition);
    }
    lastBarPosition_ = barPosition;
    const std::wstring length =
        contents_.lengthReference >= 0 ? LengthText(contents_.lengthReference) : std::wstring(L"?");
    SetText(window_, kPreviewTimeId, PlayTimeText(shown) + L" / " + length);
}

void PreviewPane::ShowPlaying(bool playing)
{
    playing_ = playing;
    if (window_ != nullptr) {
        SetText(window_, kPreviewPlayId, playing ? L"Pause" : L"Play");
    }
}

void PreviewPane::ShowFailure(const std::wstring& text)
{
    ShowPlaying(false);
    if (window_ != nullptr) {
        SetText(window_, kPreviewTimeId, text);
    }
}

LRESULT PreviewPane::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        Layout();
        return 0;
    case WM_ERASEBKGND: {
        RECT client = {};
        GetClientRect(window_, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client,
                 backgroundBrush_ != nullptr ? backgroundBrush_ : GetSysColorBrush(COLOR_WINDOW));
        return 1;
    }
    // The text's background colour has to match the brush, or the text would stand in a box of
    // another colour. The brush stays the pane's: the system does not delete what is returned
    // here.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, visuals_.hasText ? visuals_.text : GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, visuals_.hasBackground ? visuals_.background : GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(backgroundBrush_ != nullptr ? backgroundBrush_
                                                                     : GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kPreviewPlayId && HIWORD(wParam) == BN_CLICKED) {
            TogglePlayback();
            return 0;
        }
        break;
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lParam) == Control(window_, kPreviewPositionBarId)) {
            const int code = LOWORD(wParam);
            // A drag only raises the flag; the seek comes once, when the thumb is let go and
            // another code arrives.
            if (code == TB_THUMBTRACK) {
                dragging_ = true;
                return 0;
            }
            dragging_ = false;
            if (code == TB_ENDTRACK) {
                return 0;
            }
            // Asked of the bar because the position in wParam has 16 bits and would wrap past
            // 65,535 ms, about 65 seconds.
            const LRESULT position = SendMessageW(Control(window_, kPreviewPositionBarId), TBM_GETPOS, 0, 0);
            SeekTo(static_cast<REFERENCE_TIME>(position) * kReferencePerMillisecond);
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kPollTimer) {
            OnTimer();
            return 0;
        }
        break;
    case WM_NCDESTROY:
        window_ = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK PreviewPane::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE brings the pointer given to CreateWindowExW. The window keeps it raw, so the
    // pane must stay at its address until the window is gone.
    if (message == WM_NCCREATE) {
        const CREATESTRUCTW* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        PreviewPane* pane = static_cast<PreviewPane*>(creation->lpCreateParams);
        pane->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pane));
    }
    PreviewPane* pane = reinterpret_cast<PreviewPane*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages before WM_NCCREATE or after WM_NCDESTROY find no pane here and get the default
    // handling.
    if (pane == nullptr || pane->window_ != window) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    return pane->Handle(message, wParam, lParam);
}

// Playback stops while the window still exists, so the timer can be killed. Fonts and brush go
// after the window, whose controls use them until then. The handles are cleared, so a second call
// finds nothing to free.
void PreviewPane::Destroy()
{
    StopPlayback();
    if (window_ != nullptr) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    if (font_ != nullptr) {
        DeleteObject(font_);
        font_ = nullptr;
    }
    if (titleFont_ != nullptr) {
        DeleteObject(titleFont_);
        titleFont_ = nullptr;
    }
    if (backgroundBrush_ != nullptr) {
        DeleteObject(backgroundBrush_);
        backgroundBrush_ = nullptr;
    }
    contents_ = PreviewContents();
    ended_ = false;
    dragging_ = false;
    lastBarPosition_ = -1;
}

// The class holds the address of WindowProcedure, so it has to go before the DLL is unloaded.
// Windows refuses while a window of the class exists, so the panes must be destroyed first.
void PreviewPane::UnregisterClass(HINSTANCE module)
{
    ::UnregisterClassW(kPreviewPaneClass, module);
}
