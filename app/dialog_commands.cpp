/*
 * Prepares the state each dialog needs and then runs it.
 */
#include "app/dialog_commands.h"

#include "app/about_dialog.h"
#include "app/confirmation_dialogs.h"
#include "base/app_state.h"
#include "base/bar_commands.h"
#include "base/dialog_launcher.h"
#include "gps/nmea_window.h"
#include "logs/manual_log_dialog.h"
#include "resources/command_ids.h"

void ShowAboutDialog(HWND window) {
    RunDialog(window, IDD_ABOUT, AboutDialogProc);
}

void ShowNmeaWindow(HWND window) {
    RunDialog(window, IDD_NMEA, NmeaWindowProc);
}

void ShowManualLog(HWND window) {
    // Without a sentence that passed, the command silently does nothing, and the bars stay as they
    // are.
    if (appState.sentenceValid == 0) return;
    ShowBarsForNotebook(window);
    RunManualLogDialog(window);
}

void ConfirmAutologSave(HWND window) {
    appState.fixValid = 0;
    RunDialog(window, IDD_SAVE_AUTOLOG, SaveAutologDialogProc);
}

void ConfirmAutologLoad(HWND window) {
    // Cleared before the message box, whose own message loop can deliver messages to the window:
    // EndHandledMessage polls the GPS as long as this is not 0.
    appState.gpsRunning = 0;
    KeepScreenOn(FALSE);
    appState.fixValid = 0;
    MessageBoxW(window, u"Stopping GPS com port", u"Message", MB_OK);
    RunDialog(window, IDD_LOAD_AUTOLOG, LoadAutologDialogProc);
}

void ConfirmShapeLoad(HWND window) {
    appState.fixValid = 0;
    RunDialog(window, IDD_LOAD_SHAPE, ShapeLoadDialogProc);
}
