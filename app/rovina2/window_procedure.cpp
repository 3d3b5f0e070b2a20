// rovina2: the start-up with the task bar and the command bar shown and no single-instance
// test, and the message set of the window procedure.
#include <algorithm>
#include <iterator>

#include "app/command_dispatch.h"
#include "app/common_messages.h"
#include "app/main_window.h"
#include "app/rovina2/task_bar.h"
#include "app/view_input.h"
#include "base/app_state.h"
#include "resources/command_ids.h"

namespace {

// What the name buffers show when a string cannot be loaded.
void FillNameFallback(WCHAR (&name)[100]) {
    constexpr char16_t kFallback[] = u"ROVINA";
    std::copy(std::begin(kFallback), std::end(kFallback), name);
}

}  // namespace

// A second start opens a second window.
BOOL InitMainWindow(HINSTANCE instance, int showCommand) {
    appState.instanceHandle = instance;
    FillNameFallback(appState.windowClassName);
    FillNameFallback(appState.windowTitle);
    LoadStringW(instance, IDS_CLASS, appState.windowClassName, 100);
    RegisterMainWindowClass(instance, appState.windowClassName);
    LoadStringW(instance, IDS_TITLE, appState.windowTitle, 100);
    appState.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    appState.screenHeight = GetSystemMetrics(SM_CYSCREEN);

    HWND window = CreateWindowExW(0, appState.windowClassName, appState.windowTitle, WS_VISIBLE, 0,
                                  0, appState.screenWidth, appState.screenHeight, nullptr, nullptr,
                                  instance, nullptr);
    if (window == nullptr) return FALSE;

    ShowTaskBarWindow();
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    if (appState.commandBarHandle != nullptr) CommandBar_Show(appState.commandBarHandle, TRUE);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MessageBoxW(window, u"Do not operate this program while driving!", u"Warning!", MB_OK);
    return TRUE;
}

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
            // Any key ends track stamping; an arrow repaints through UpdateWindow.
            appState.trackOn = 0;
            HandleViewKey(window, static_cast<UINT>(wParam));
            break;
        case WM_COMMAND:
            // An identifier no handler knows ends with the poll too; only "Stop" does not.
            DispatchCommand(window, LOWORD(wParam), wParam, lParam);
            if (LOWORD(wParam) == IDM_STOP) return 0;
            break;
        default:
            if (!HandleCommonMessage(window, message, lParam)) {
                return DefWindowProcW(window, message, wParam, lParam);
            }
    }
    return EndHandledMessage();
}
