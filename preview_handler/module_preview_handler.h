// The preview handler: Explorer's preview pane (prevhost.exe) makes it,
// hands it the selected file as a stream and a window, and asks for the
// preview; Unload when the selection moves. All its calls come on the
// host's preview thread (an apartment thread), which also runs the pane.
#pragma once

#include "com_ptr.h"
#include "preview_pane.h"
#include "unknown.h"

#include <windows.h>
#include <shobjidl.h>

class ModulePreviewHandler
    : public ForwardingUnknown<CUnknown, IPreviewHandler, IInitializeWithStream, IObjectWithSite, IOleWindow,
                               IPreviewHandlerVisuals> {
public:
    // For the factory table.
    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* result);

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IInitializeWithStream: keeps the stream until Unload; read at DoPreview.
    // HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED) while it holds one.
    HRESULT STDMETHODCALLTYPE Initialize(IStream* stream, DWORD mode) override;

    // IPreviewHandler
    HRESULT STDMETHODCALLTYPE SetWindow(HWND parent, const RECT* bounds) override;
    HRESULT STDMETHODCALLTYPE SetRect(const RECT* bounds) override;
    // Shows the stream's file in the pane; a file that is no module gets a
    // notice. E_UNEXPECTED without a stream or a window.
    HRESULT STDMETHODCALLTYPE DoPreview() override;
    // Stops the sound, destroys the pane and releases the stream.
    HRESULT STDMETHODCALLTYPE Unload() override;
    HRESULT STDMETHODCALLTYPE SetFocus() override;
    HRESULT STDMETHODCALLTYPE QueryFocus(HWND* focus) override;
    // The pane's keys (Space, Tab within it) first, then the frame's.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* message) override;

    // IObjectWithSite: the site gives the frame, for the keys the pane does not take.
    HRESULT STDMETHODCALLTYPE SetSite(IUnknown* site) override;
    HRESULT STDMETHODCALLTYPE GetSite(REFIID riid, void** site) override;

    // IOleWindow: the pane's window once shown, else the parent's.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enterMode) override;

    // IPreviewHandlerVisuals: Explorer's colours and font, for its theme.
    HRESULT STDMETHODCALLTYPE SetBackgroundColor(COLORREF color) override;
    HRESULT STDMETHODCALLTYPE SetFont(const LOGFONTW* font) override;
    HRESULT STDMETHODCALLTYPE SetTextColor(COLORREF color) override;

private:
    explicit ModulePreviewHandler(LPUNKNOWN outer);
    ~ModulePreviewHandler() override = default;
    void OnLastRelease() override;
    void ApplyVisuals();

    ComPtr<IStream> stream_;
    ComPtr<IUnknown> site_;
    ComPtr<IPreviewHandlerFrame> frame_;
    HWND parent_ = nullptr;
    RECT bounds_ = {};
    PaneVisuals visuals_;
    PreviewPane pane_;
};
