/*
 * Plays Explorer's part for the preview handler, so that tests can drive it as a user would. The
 * constructor loads the DLL and opens a visible host window; CreateHandler makes the handler and
 * gives it its site, window and bounds, and must succeed before Show. Click and Key act on the
 * controls in the handler's pane and then run the message loop, after which Text, Visible and the
 * other queries read the result. Handler, window and DLL are given up in that order.
 */
#include "preview_host.h"

#include "preview_handler_clsid.h"
#include "program_run.h"

#include <gtest/gtest.h>

#include <shlwapi.h>

#include <atomic>
#include <cwchar>

namespace {

constexpr wchar_t kHostWindowClass[] = L"TralmoTestPreviewHost";

// The frame Explorer would be: it counts the keys handed to it and takes none.
class Frame final : public IPreviewHandlerFrame {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPreviewHandlerFrame)) {
            *object = static_cast<IPreviewHandlerFrame*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetWindowContext(PREVIEWHANDLERFRAMEINFO* info) override
    {
        if (info == nullptr) {
            return E_INVALIDARG;
        }
        // An empty accelerator table: the host names no shortcuts of its own.
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* message) override
    {
        // Counting key-down alone makes a press count once, though its key-up may be forwarded as
        // well. S_FALSE tells the handler that the frame did not use the key.
        keys_ += message != nullptr && message->message == WM_KEYDOWN ? 1 : 0;
        return S_FALSE;
    }
    int Keys() const { return keys_; }

private:
    // Private, so that the object can be neither deleted from outside nor put on the stack;
    // Release ends its life.
    ~Frame() = default;
    std::atomic<ULONG> references_{1};
    int keys_ = 0;
};

RECT PaneBounds(HWND window)
{
    RECT bounds = {};
    GetClientRect(window, &bounds);
    return bounds;
}

} // namespace

std::wstring PreviewDllPath()
{
    return WindowsPathOfBuildFile(TRALMO_PREVIEW_DLL_UNIX_PATH);
}

// GoogleTest's ASSERT macros cannot be used in a constructor, so failures are recorded with EXPECT
// and the constructor runs on.
PreviewHost::PreviewHost() : module_(LoadLibraryW(PreviewDllPath().c_str()))
{
    EXPECT_NE(module_, nullptr) << GetLastError();
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kHostWindowClass;
    windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    RegisterClassW(&windowClass); // already there from an earlier host is fine
    window_ = CreateWindowExW(0, kHostWindowClass, L"Preview host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                              0, 0, 640, 480, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(window_, nullptr) << GetLastError();
    frame_.Attach(static_cast<IPreviewHandlerFrame*>(new Frame()));
}

// The handler's code lives in the DLL, so its last reference must go before the library is freed.
// It is also unloaded while the window it was given still exists. A test may have done some of
// these steps already; they are then skipped.
PreviewHost::~PreviewHost()
{
    if (handler_) {
        handler_->Unload();
    }
    ReleaseHandler();
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
    FreeDll();
}

HRESULT PreviewHost::CreateHandler()
{
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    // Asks the DLL's own entry point for the factory, so the handler need not be registered.
    const auto getClassObject = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
    if (getClassObject == nullptr) {
        return E_FAIL;
    }
    ComPtr<IClassFactory> factory;
    HRESULT hr = getClassObject(CLSID_ModulePreviewHandler, IID_IClassFactory, factory.ReceiveVoid());
    if (SUCCEEDED(hr)) {
        hr = factory->CreateInstance(nullptr, IID_IPreviewHandler, handler_.ReceiveVoid());
    }
    ComPtr<IObjectWithSite> sited;
    if (SUCCEEDED(hr)) {
        hr = handler_->QueryInterface(IID_IObjectWithSite, sited.ReceiveVoid());
    }
    if (SUCCEEDED(hr)) {
        hr = sited->SetSite(frame_.Get());
    }
    const RECT bounds = PaneBounds(window_);
    if (SUCCEEDED(hr)) {
        hr = handler_->SetWindow(window_, &bounds);
    }
    if (SUCCEEDED(hr)) {
        hr = handler_->SetRect(&bounds);
    }
    return hr;
}

HRESULT PreviewHost::Show(IStream* stream)
{
    ComPtr<IInitializeWithStream> initialize;
    HRESULT hr = handler_->QueryInterface(IID_IInitializeWithStream, initialize.ReceiveVoid());
    if (SUCCEEDED(hr)) {
        hr = initialize->Initialize(stream, STGM_READ);
    }
    if (SUCCEEDED(hr)) {
        hr = handler_->DoPreview();
    }
    // Runs after a failure too, handling the messages queued so far.
    Pump(0);
    return hr;
}

HRESULT PreviewHost::Unload()
{
    // The handler is kept, so it can still be queried afterwards; ReleaseHandler is what lets it
    // go.
    return handler_ ? handler_->Unload() : E_UNEXPECTED;
}

void PreviewHost::ReleaseHandler()
{
    if (handler_) {
        ComPtr<IObjectWithSite> sited;
        if (SUCCEEDED(handler_->QueryInterface(IID_IObjectWithSite, sited.ReceiveVoid()))) {
            // Makes the handler give up the frame before this reference to it is dropped.
            sited->SetSite(nullptr);
        }
    }
    handler_ = nullptr;
}

// S_OK means that the DLL has no live objects or locks, S_FALSE that it has; E_FAIL stands for a
// missing export.
HRESULT PreviewHost::CanUnloadNow() const
{
    using CanUnload = HRESULT(STDAPICALLTYPE*)();
    const auto canUnload =
        reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(module_, "DllCanUnloadNow")));
    return canUnload != nullptr ? canUnload() : E_FAIL;
}

bool PreviewHost::FreeDll()
{
    if (module_ == nullptr) {
        return false;
    }
    const bool freed = FreeLibrary(module_) != FALSE;
    // Cleared so that a later call, such as the destructor's, does not free the library twice.
    // Release the handler before calling this.
    module_ = nullptr;
    return freed;
}

HWND PreviewHost::Pane() const
{
    ComPtr<IOleWindow> window;
    HWND pane = nullptr;
    if (handler_ && SUCCEEDED(handler_->QueryInterface(IID_IOleWindow, window.ReceiveVoid()))) {
        window->GetWindow(&pane);
    }
    // A handler that answers with the host window itself has no pane of its own, which counts as
    // none.
    return pane != window_ ? pane : nullptr;
}

HWND PreviewHost::Control(int id) const
{
    const HWND pane = Pane();
    return pane != nullptr ? GetDlgItem(pane, id) : nullptr;
}

std::wstring PreviewHost::Text(int id) const
{
    const HWND control = Control(id);
    if (control == nullptr) {
        return std::wstring();
    }
    // GetWindowTextW counts the terminating null in the buffer size but not in its result: a text
    // of 4 characters needs room for 5, and the string is then cut back to 4.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool PreviewHost::Visible(int id) const
{
    const HWND control = Control(id);
    // IsWindowVisible also requires the parents to be visible, which is why the host window is
    // created with WS_VISIBLE.
    return control != nullptr && IsWindowVisible(control);
}

// Empties the queue at least once, so Pump(0) handles what is waiting and returns. With a longer
// time it sleeps between rounds for at most 5 ms, waking early for new messages, until the
// deadline has passed.
void PreviewHost::Pump(DWORD milliseconds)
{
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Key messages are offered to the handler first, as a preview host does; S_OK means it
            // used the key, which then must not be dispatched again.
            if (handler_ && message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST &&
                handler_->TranslateAccelerator(&message) == S_OK) {
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (GetTickCount64() < deadline) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
    } while (GetTickCount64() < deadline);
}

void PreviewHost::Click(int id)
{
    const HWND control = Control(id);
    ASSERT_NE(control, nullptr) << id;
    SendMessageW(control, BM_CLICK, 0, 0);
    Pump(0);
}

void PreviewHost::Key(WPARAM key)
{
    HWND focus = GetFocus();
    ASSERT_NE(focus, nullptr);
    // Posted, not sent: a sent message would go straight to the window and miss the handler's
    // TranslateAccelerator in Pump.
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    // For a key-up the low word is the repeat count of 1, bit 30 says the key was down before and
    // bit 31 that it is being released.
    PostMessageW(focus, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
    Pump(30);
}

int PreviewHost::FocusedControlId() const
{
    const HWND focus = GetFocus();
    const HWND pane = Pane();
    // Returns 0 when nothing has the focus, when there is no pane, or when the focus lies outside
    // it.
    return focus != nullptr && pane != nullptr && IsChild(pane, focus) ? GetDlgCtrlID(focus) : 0;
}

int PreviewHost::KeysForwardedToFrame() const
{
    // The downcast holds because the constructor puts a Frame, and nothing else, into frame_.
    return static_cast<const Frame*>(static_cast<IPreviewHandlerFrame*>(frame_.Get()))->Keys();
}

// Reads the leading time: "1:05 / 2:30" gives 65. Text that does not start with two numbers joined
// by a colon gives -1.
int ShownSeconds(const std::wstring& timeText)
{
    unsigned minutes = 0;
    unsigned seconds = 0;
    return std::swscanf(timeText.c_str(), L"%u:%u /", &minutes, &seconds) == 2
               ? static_cast<int>(minutes * 60 + seconds)
               : -1;
}
