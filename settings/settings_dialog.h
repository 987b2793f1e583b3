// The settings window: the nine filter settings in groups, OK, Cancel, Apply
// and Restore defaults. It reads the settings key when it opens and writes it
// only when OK or Apply is pressed and every field is within its range.
#pragma once

#include <windows.h>

// Shows the window modally; returns when it is closed.
void ShowSettingsDialog(HINSTANCE instance);
