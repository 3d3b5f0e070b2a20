// rovina2: the command bar and the platform's task bar window; there is no full-screen switch
// and no input panel.
#include "base/bar_commands.h"

#include "app/rovina2/task_bar.h"
#include "base/app_state.h"
#include "shape/map_clear.h"

void ShowTaskBar(HWND window) {
    ShowTaskBarWindow();
    UpdateWindow(window);
}

void HideAllBars(HWND window) {
    HideTaskBarWindow();
    CommandBar_Show(appState.commandBarHandle, FALSE);
    UpdateWindow(window);
}

// The task bar comes back in WM_DESTROY.
void ExitProgram(HWND window) {
    DestroyWindow(window);
}

void StartTrack(HWND window) {
    appState.trackOn = 1;
    HideAllBars(window);
}

// The command bar stays as it is.
void StopTrack(HWND window) {
    appState.trackOn = 0;
    ShowTaskBar(window);
}

void ClearStampedTrack(HWND window) {
    appState.trackOn = 0;
    ShowTaskBarWindow();
    ClearMap(window);
    UpdateWindow(window);
}

void HideBarsForGps() {
    CommandBar_Show(appState.commandBarHandle, FALSE);
    HideTaskBarWindow();
}

// The notebook opens with the bars as they are.
void ShowBarsForNotebook(HWND) {}
