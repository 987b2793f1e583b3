// The pane as Explorer shows it, for its picture (scripts/preview-picture.sh):
// tralmo_preview.dll of this build in a window of its own, over the module
// named, with Explorer's light or dark visuals. Runs until its window closes.
//
//   tralmo_preview_picture_host.exe MODULE light|dark
#include "com_ptr.h"
#include "preview_handler_clsid.h"
#include "program_run.h"

#include <windows.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <cstring>
#include <cwchar>

namespace {

// Returns 1 when a step of the setup fails and 0 after the message loop. The COM pointers are
// locals, so they are released before wmain calls CoUninitialize, while the DLL is still loaded.
int Run(const wchar_t* module, bool dark)
{
    const HMODULE dll = LoadLibraryW(WindowsPathOfBuildFile(TRALMO_PREVIEW_DLL_UNIX_PATH).c_str());
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    // A DLL that failed to load gives a null pointer here too, so the one test below covers both
    // failures.
    const auto getClassObject =
        dll != nullptr ? reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject")))
                       : nullptr;
    ComPtr<IClassFactory> factory;
    ComPtr<IPreviewHandler> handler;
    if (getClassObject == nullptr || FAILED(getClassObject(CLSID_ModulePreviewHandler, IID_IClassFactory,
                                                           factory.ReceiveVoid())) ||
        FAILED(factory->CreateInstance(nullptr, IID_IPreviewHandler, handler.ReceiveVoid()))) {
        return 1;
    }
    // A popup without a border or caption, so its client area, which becomes the handler's
    // rectangle, is the full 520 by 300.
    const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 520, 300, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    ComPtr<IStream> stream;
    ComPtr<IInitializeWithStream> initialize;
    ComPtr<IPreviewHandlerVisuals> visuals;
    if (window == nullptr ||
        FAILED(SHCreateStreamOnFileEx(module, STGM_READ | STGM_SHARE_DENY_WRITE, FILE_ATTRIBUTE_NORMAL, FALSE,
                                      nullptr, stream.Receive())) ||
        FAILED(handler.As(&initialize)) || FAILED(handler.As(&visuals))) {
        return 1;
    }
    // Explorer's colours for its light and dark themes, and its font.
    visuals->SetBackgroundColor(dark ? RGB(0x20, 0x20, 0x20) : RGB(0xff, 0xff, 0xff));
    visuals->SetTextColor(dark ? RGB(0xff, 0xff, 0xff) : RGB(0x00, 0x00, 0x00));
    LOGFONTW font = {};
    font.lfHeight = -12;
    font.lfWeight = FW_NORMAL;
    std::wcscpy(font.lfFaceName, L"Tahoma");
    visuals->SetFont(&font);
    RECT bounds = {};
    GetClientRect(window, &bounds);
    // The order is the preview host's: stream, then window and rectangle, then DoPreview; the
    // first failure skips the rest.
    if (FAILED(initialize->Initialize(stream.Get(), STGM_READ)) || FAILED(handler->SetWindow(window, &bounds)) ||
        FAILED(handler->DoPreview())) {
        return 1;
    }
    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error, and the comparison ends the loop on
    // both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The handler sees each key first. S_OK means it has used the key, which must then not
        // reach the control as well.
        if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST &&
            handler->TranslateAccelerator(&message) == S_OK) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    handler->Unload();
    return 0;
}

} // namespace

// Exit status 2 means a wrong number of arguments. A second argument other than "dark" selects the
// light colours.
int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        return 2;
    }
    // The handler's window and calls live on this thread, so it joins a single-threaded apartment,
    // whose messages the loop in Run serves.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int status = Run(argv[1], std::wcscmp(argv[2], L"dark") == 0);
    CoUninitialize();
    return status;
}
