// tralmo_settings.exe: the filter's settings in a window, for the current
// user.
#include "settings_dialog.h"

#include <windows.h>
#include <commctrl.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    ShowSettingsDialog(instance);
    return 0;
}
