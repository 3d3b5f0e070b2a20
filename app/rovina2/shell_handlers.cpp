// rovina2: the command bar carrying menu 102 with its close button.
#include "app/shell_handlers.h"

#include "app/rovina2/task_bar.h"
#include "base/app_state.h"
#include "resources/command_ids.h"

void OnMainWindowCreate(HWND window) {
    appState.commandBarHandle = CommandBar_Create(appState.instanceHandle, window, 1);
    CommandBar_InsertMenubar(appState.commandBarHandle, appState.instanceHandle, IDR_MENU, 0);
    CommandBar_AddAdornments(appState.commandBarHandle, 0, 0);
}

void OnMainWindowDestroy(HWND) {
    // The task bar is the platform's window and outlives this one, so one hidden during track
    // stamping is shown again here; PostQuitMessage then ends the message loop in AppMain.
    ShowTaskBarWindow();
    DestroyWindow(appState.commandBarHandle);
    PostQuitMessage(0);
}
