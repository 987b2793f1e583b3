// A host of the tests' own that does what Windows' preview host does with a
// preview handler: tralmo_preview.dll of this build loaded by its path, the
// class made through its factory, a site that is the frame, a window of the
// host's own for the pane, Initialize over the shell's own file stream,
// SetWindow, SetRect and DoPreview; and a message loop that offers each key
// to the handler's TranslateAccelerator before the control gets it.
#pragma once

#include "com_ptr.h"
#include "property_handler_dll.h"

#include <windows.h>
#include <shobjidl.h>

#include <cstdint>
#include <string>
#include <vector>

// The DLL's Windows path.
std::wstring PreviewDllPath();


class PreviewHost {
public:
    // Loads the DLL and makes the host's window; the test fails if either cannot be.
    PreviewHost();
    // Unloads and releases the handler, and frees the DLL.
    ~PreviewHost();
    PreviewHost(const PreviewHost&) = delete;
    PreviewHost& operator=(const PreviewHost&) = delete;

    // A new handler, sited in the frame, its window set: S_OK or the first failure.
    HRESULT CreateHandler();
    IPreviewHandler* Handler() const { return handler_.Get(); }
    // Initialize over `stream`, then DoPreview: DoPreview's result, or Initialize's failure.
    HRESULT Show(IStream* stream);
    HRESULT Unload();
    // Releases the handler (after Unload, or without it).
    void ReleaseHandler();
    // The DLL's DllCanUnloadNow; FreeLibrary: whether it was freed.
    HRESULT CanUnloadNow() const;
    bool FreeDll();

    // The pane (the handler's window), one of its controls, a control's text.
    HWND Pane() const;
    HWND Control(int id) const;
    std::wstring Text(int id) const;
    bool Visible(int id) const;
    // Lets the pane run for `milliseconds`, its messages through the host's loop.
    void Pump(DWORD milliseconds);
    // Pumps until `condition` holds, for up to 10 s: whether it did.
    template <class Condition> bool PumpUntil(Condition condition)
    {
        const ULONGLONG deadline = GetTickCount64() + 10000;
        while (!condition()) {
            if (GetTickCount64() >= deadline) {
                return false;
            }
            Pump(10);
        }
        return true;
    }
    // A click on a button, as the mouse gives it.
    void Click(int id);
    // A key pressed and let go on the focused control, through the host's loop.
    void Key(WPARAM key);
    // The control id of the focused window; 0 when the focus is outside the pane.
    int FocusedControlId() const;
    // Keys (WM_KEYDOWN) the handler passed on to the frame.
    int KeysForwardedToFrame() const;

private:
    HMODULE module_ = nullptr;
    HWND window_ = nullptr;
    ComPtr<IPreviewHandler> handler_;
    ComPtr<IUnknown> frame_;
};

// Play time as the pane shows it ("m:ss / m:ss"): the seconds before the slash; -1 if none.
int ShownSeconds(const std::wstring& timeText);
