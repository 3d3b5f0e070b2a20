// rovina2: a tap shows the command bar and the task bar and ends track stamping. The repaint
// inside UpdateWindow runs while stamping is still on, so a tap with a fix stamps once more.
#include "app/rovina2/task_bar.h"
#include "app/view_input.h"
#include "base/app_state.h"

void HandleStylusDown(HWND window, LPARAM point) {
    appState.panStartX = StylusX(point);
    appState.panStartY = StylusY(point);
    CommandBar_Show(appState.commandBarHandle, TRUE);
    UpdateWindow(window);
    appState.trackOn = 0;
    ShowTaskBarWindow();
}

void HandleStylusUp(HWND, LPARAM point) {
    appState.panStartX = StylusX(point);
    appState.panStartY = StylusY(point);
}
