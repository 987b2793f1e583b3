// The preview pane's window, a child of the window Explorer gives: the
// module's title, its format, channels and length, its song message, and a
// Play/Pause button with a position bar and the play time; or a notice for a
// file that is no module. Playback goes through our own media source, made
// here over the module's bytes, and a media session; it starts only when the
// user asks. Everything runs on the thread that made the pane (Explorer's
// preview thread): a timer reads the session's events there.
#pragma once

#include "com_ptr.h"
#include "preview_contents.h"
#include "preview_controls.h"
#include "session_playback.h"

#include <windows.h>
#include <mfidl.h>

// Explorer's colours and font for the pane (IPreviewHandlerVisuals).
struct PaneVisuals {
    bool hasBackground = false;
    COLORREF background = 0;
    bool hasText = false;
    COLORREF text = 0;
    bool hasFont = false;
    LOGFONTW font = {};
};

class PreviewPane {
public:
    PreviewPane() = default;
    // Stops the sound and destroys the window.
    ~PreviewPane() { Destroy(); }
    PreviewPane(const PreviewPane&) = delete;
    PreviewPane& operator=(const PreviewPane&) = delete;

    // Makes the window in `parent` over `bounds`, showing `contents` (taken
    // over). S_OK, or the failure to make the window.
    HRESULT Create(HWND parent, const RECT& bounds, PreviewContents contents, const PaneVisuals& visuals);
    HWND Window() const { return window_; }
    void SetBounds(HWND parent, const RECT& bounds);
    void SetVisuals(const PaneVisuals& visuals);
    // Focus to the first control, or the last with `last`.
    void FocusEnd(bool last);
    // A key message for the pane: true when it was the pane's (Space plays
    // and pauses, Tab moves among the controls); false for the frame's,
    // including a Tab that leaves the pane.
    bool HandleKey(const MSG& message);
    // Stops the sound at once, shuts the source down and destroys the window.
    void Destroy();

    // Unregisters the window class, when the DLL goes.
    static void UnregisterClass(HINSTANCE module);

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void MakeControls();
    void Layout();
    void ApplyVisuals();
    void TogglePlayback();
    void StartPlayback();
    void StopPlayback();
    void SeekTo(REFERENCE_TIME positionReference);
    void OnTimer();
    void ShowPosition(REFERENCE_TIME positionReference);
    void ShowPlaying(bool playing);
    void ShowFailure(const std::wstring& text);
    int Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }

    HWND window_ = nullptr;
    PreviewContents contents_;
    PaneVisuals visuals_;
    int dpi_ = 96;
    HFONT font_ = nullptr;
    HFONT titleFont_ = nullptr;
    HBRUSH backgroundBrush_ = nullptr;

    bool mediaFoundationStarted_ = false;
    ComPtr<IMFMediaSource> source_;
    SessionPlayback session_;
    bool playing_ = false;
    bool ended_ = false;
    bool dragging_ = false;
    bool timerFast_ = false;
    int lastBarPosition_ = -1;
};
