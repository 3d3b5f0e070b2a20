/*
 * Answers the About dialog's messages and ends it with the identifier of the button that closed
 * it.
 */
#include "app/about_dialog.h"

#include "base/dialog_launcher.h"

BOOL AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
#if EDITION_ROVINA2
            CentreDialog(dialog);
#endif
            // TRUE leaves it to the dialog manager to set the first keyboard focus.
            return TRUE;
        case WM_COMMAND:
#if EDITION_ROVINA2
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
#endif
            if (LOWORD(wParam) != IDOK) return FALSE;
            EndDialog(dialog, IDOK);
            return TRUE;
        default:
            return FALSE;
    }
}
