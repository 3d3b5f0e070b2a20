// The Yes/No dialogs that guard the file operations: 110 before saving the autolog, 112 before
// loading one, 113 before loading a shapefile. "Yes" runs the operation with the dialog as the
// owner of its file dialog and messages, then ends the dialog with 6; "No" ends it with 7 and
// does nothing else.
#pragma once

#include "platform/platform.h"

using ConfirmedAction = BOOL (*)(HWND owner);

// The procedure the three share, with the operation "Yes" runs.
BOOL ConfirmationDialogProc(HWND dialog, UINT message, WPARAM wParam, ConfirmedAction action);

BOOL SaveAutologDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL LoadAutologDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ShapeLoadDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
