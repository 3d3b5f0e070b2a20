// The commands that open dialogs, with what each does before its dialog opens.
#pragma once

#include "platform/platform.h"

void ShowAboutDialog(HWND window);
void ShowNmeaWindow(HWND window);
// Opens only after a sentence that passed its checksum, with the bars the user needs to type
// (vela5: the task bar and the input-panel button).
void ShowManualLog(HWND window);
// A fix seen while the file dialogs are open is not drawn as current afterwards.
void ConfirmAutologSave(HWND window);
// Stops polling first, so that no fix is sampled into the store while it is replaced; the GPS
// stays stopped after "No" too.
void ConfirmAutologLoad(HWND window);
void ConfirmShapeLoad(HWND window);
