/*
 * Runs the notebook dialog on appState.manualLogText, which outlives the dialog. The edit field is
 * a separate copy: it is filled from the notebook after each change, and only "Save" copies it
 * back. "Read" and "Clear" therefore drop what was typed since the last "Save". Changes are
 * journalled as soon as they are in the notebook.
 */
#include "logs/manual_log_dialog.h"

#include "base/app_state.h"
#include "base/dialog_launcher.h"
#include "logs/manual_log_file.h"
#include "logs/manual_log_journal.h"
#include "logs/manual_log_text.h"
#include "resources/command_ids.h"

namespace {

void ShowNotebook(HWND dialog) {
    SetDlgItemTextW(dialog, IDC_MANUAL_LOG_TEXT, appState.manualLogText);
}

BOOL OpenNotebook(HWND dialog) {
    if (ManualLogLength(appState.manualLogText, kManualLogCapacity) >= kManualLogFullAt) {
        MessageBoxW(dialog, u"Buffer full, Clear!", u"Error", MB_OK);
        // Shown all the same: an empty field would let "Save" wipe the notebook.
        ShowNotebook(dialog);
        return FALSE;
    }
    // The counter moves only when an entry is added, so a refused opening at 30000 characters or
    // more uses up no number.
    appState.manualLogCounter += 1;
    AppendManualLogEntry(appState.manualLogText, kManualLogCapacity, appState.manualLogCounter,
                         appState.fix.positionText);
    JournalNotebook();
    ShowNotebook(dialog);
    return TRUE;
}

}  // namespace

void RunManualLogDialog(HWND owner) {
    RunDialog(owner, IDD_MANUAL_LOG, ManualLogDialogProc);
}

BOOL ManualLogDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            CentreDialog(dialog);
            return OpenNotebook(dialog);
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    EndDialog(dialog, IDOK);
                    return TRUE;
                case IDC_MANUAL_LOG_SAVE:
                    // The field is taken in before the file dialog opens, so a cancelled or failed
                    // save still leaves the typed text in the notebook.
                    GetDlgItemTextW(dialog, IDC_MANUAL_LOG_TEXT, appState.manualLogText,
                                    kManualLogCapacity);
                    JournalNotebook();
                    WriteManualLog(dialog);
#if !EDITION_ROVINA2
                    UpdateWindow(dialog);
#endif
                    return TRUE;
                case IDC_MANUAL_LOG_READ:
                    if (ReadManualLog(dialog)) JournalNotebook();
                    ShowNotebook(dialog);
#if !EDITION_ROVINA2
                    UpdateWindow(dialog);
#endif
                    return TRUE;
                case IDC_MANUAL_LOG_CLEAR:
                    // From 0 the next opening makes entry 1; with the text empty, JournalNotebook
                    // retires the journal instead of writing it.
                    appState.manualLogCounter = 0;
                    appState.manualLogText[0] = 0;
                    JournalNotebook();
                    ShowNotebook(dialog);
                    return TRUE;
                default:
                    // The system's cancel among them: the notebook closes only through "OK".
                    return FALSE;
            }
        default:
            return FALSE;
    }
}
