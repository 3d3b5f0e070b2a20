/*
 * Runs a file operation only after the user has said Yes. The three dialog procedures differ only
 * in the operation they pass to ConfirmationDialogProc, which does the message handling for them.
 */
#include "app/confirmation_dialogs.h"

#include "base/dialog_launcher.h"
#include "logs/autolog_file_dialog.h"
#include "shape/shape_file_dialog.h"

// The system calls a dialog procedure with a fixed set of parameters, so the operation cannot come
// from there; the small procedures below add it.
BOOL ConfirmationDialogProc(HWND dialog, UINT message, WPARAM wParam, ConfirmedAction action) {
    switch (message) {
        case WM_INITDIALOG:
            CentreDialog(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDNO:
                    EndDialog(dialog, IDNO);
                    return TRUE;
                case IDYES:
                    // What the operation answers does not change how the dialog ends.
                    action(dialog);
                    // Carries out any repaint still pending on the dialog once the operation has
                    // returned, before the dialog ends.
                    UpdateWindow(dialog);
                    EndDialog(dialog, IDYES);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

BOOL SaveAutologDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return ConfirmationDialogProc(dialog, message, wParam, SaveAutologToChosenFile);
}

BOOL LoadAutologDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return ConfirmationDialogProc(dialog, message, wParam, LoadAutologFromChosenFile);
}

BOOL ShapeLoadDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return ConfirmationDialogProc(dialog, message, wParam, OpenShapeFileDialog);
}
