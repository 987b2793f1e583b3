#include "module_preview_handler.h"

#include <new>

ModulePreviewHandler::ModulePreviewHandler(LPUNKNOWN outer) : ForwardingUnknown(TEXT("Module preview handler"), outer)
{
}

CUnknown* ModulePreviewHandler::CreateInstance(LPUNKNOWN outer, HRESULT* result)
{
    try {
        return new ModulePreviewHandler(outer);
    } catch (const std::bad_alloc&) {
        *result = E_OUTOFMEMORY;
        return nullptr;
    }
}

void ModulePreviewHandler::OnLastRelease()
{
    // A host that releases the handler without Unload gets the same.
    pane_.Destroy();
    stream_ = nullptr;
    frame_ = nullptr;
    site_ = nullptr;
}

HRESULT STDMETHODCALLTYPE ModulePreviewHandler::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IPreviewHandler)) {
        return GetInterface(static_cast<IPreviewHandler*>(this), ppv);
    }
    if (IsEqualIID(riid, IID_IInitializeWithStream)) {
        return GetInterface(static_cast<IInitializeWithStream*>(this), ppv);
    }
    if (IsEqualIID(riid, IID_IObjectWithSite)) {
        return GetInterface(static_cast<IObjectWithSite*>(this), ppv);
    }
    if (IsEqualIID(riid, IID_IOleWindow)) {
        return GetInterface(static_cast<IOleWindow*>(this), ppv);
    }
    if (IsEqualIID(riid, IID_IPreviewHandlerVisuals)) {
        return GetInterface(static_cast<IPreviewHandlerVisuals*>(this), ppv);
    }
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE ModulePreviewHandler::Initialize(IStream* stream, DWORD)
{
    if (stream == nullptr) {
        return E_POINTER;
    }
    if (stream_) {
        return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
    }
    stream_ = ComPtr<IStream>(stream);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModulePreviewHandler::SetWindow(HWND parent, const RECT* bounds)
{
    if (bounds == nullptr) {
        return E_INVALIDARG;
    }
    parent_ = parent;
    bounds_ = *bounds;
    pane_.SetBounds(parent_, bounds_);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModulePreviewHandler::SetRect(const RECT* bounds)
{
    if (bounds == nullptr) {
        return E_INVALIDARG;
    }
    bounds_ = *bounds;
    pane_.SetBounds(parent_, bounds_);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModulePreviewHandler::DoPreview()
{
    if (!stream_ || parent_ == nullptr) {
        return E_UNEXPECTED;
    }
    if (pane_.Window() != nullptr) {
        return S_OK; // shown already
    }
    try {
        PreviewContents contents;
        const HRESULT hr = ReadPreviewContents(stream_.Get(), contents);
        if (FAILED(hr)) {
            return hr;
        }
        return pane_.Create(parent_, bounds_, std::move(contents), visuals_);
    } catch (const std::bad_alloc&) {
        pane_.Destroy();
        return E_OUTOFMEMORY;
    }
}

HRESULT STDMETHODCALLTYPE ModulePreviewHandler::Unload()
{
    pane_.Destroy();
    stream_ = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModulePreviewHandler::SetFocus()
{
    if (pane_.Window() == nullptr) {
        return S_FALSE;
    }
    pane_.FocusEnd((GetKeyState(VK_SHIFT) & 0x8000) != 0);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModulePreviewHandler::QueryFocus(HWND* focus)
{
    if (focus == nullptr) {
        return E_INVALIDARG;
    }
    *focus = ::GetFocus();
    return *focus != nullptr ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE ModulePreviewHandler::TranslateAccelerator(MSG* message)
{
    if (message == nullptr) {
        return E_INVALIDARG;
    }
    if (pane_.HandleKey(*message)) {
        return S_OK;
    }
    return frame_ ? frame_->TranslateAccelerator(message) : S_FALSE;
}

HRESULT STDMETHODCALLTYPE ModulePreviewHandler::SetSite(IUnknown* site)
{
    frame_ = nullptr;
    site_ = ComPtr<IUnknown>(site);
    if (site != nullptr) {
        // Ignored on purpose: a site without a frame leaves the keys unforwarded.
        site->QueryInterface(IID_IPreviewHandlerFrame, frame_.ReceiveVoid());
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModulePreviewHandler::GetSite(REFIID riid, void** site)
{
    if (site == nullptr) {
        return E_POINTER;
    }
    *site = nullptr;
    return site_ ? site_->QueryInterface(riid, site) : E_FAIL;
}

HRESULT STDMETHODCALLTYPE ModulePreviewHandler::GetWindow(HWND* window)
{
    if (window == nullptr) {
        return E_INVALIDARG;
    }
    *window = pane_.Window() != nullptr ? pane_.Window() : parent_;
    return *window != nullptr ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE ModulePreviewHandler::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}

void ModulePreviewHandler::ApplyVisuals()
{
    if (pane_.Window() != nullptr) {
        pane_.SetVisuals(visuals_);
    }
}

HRESULT STDMETHODCALLTYPE ModulePreviewHandler::SetBackgroundColor(COLORREF color)
{
    visuals_.hasBackground = true;
    visuals_.background = color;
    ApplyVisuals();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModulePreviewHandler::SetFont(const LOGFONTW* font)
{
    if (font == nullptr) {
        return E_INVALIDARG;
    }
    visuals_.hasFont = true;
    visuals_.font = *font;
    ApplyVisuals();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModulePreviewHandler::SetTextColor(COLORREF color)
{
    visuals_.hasText = true;
    visuals_.text = color;
    ApplyVisuals();
    return S_OK;
}
