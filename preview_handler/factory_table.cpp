// The module's one COM class, the preview handler. Its init routine takes
// the pane's window class away when the DLL goes.
#include "factory_template.h"
#include "module_preview_handler.h"
#include "preview_handler_clsid.h"

#include "dll_entry.h"

namespace {

void OnLoadOrUnload(BOOL loading, const CLSID*)
{
    if (!loading) {
        PreviewPane::UnregisterClass(DllModuleHandle());
    }
}

} // namespace

CFactoryTemplate g_Templates[] = {
    {L"Tralmo Module Preview Handler", &CLSID_ModulePreviewHandler, ModulePreviewHandler::CreateInstance,
     OnLoadOrUnload, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
