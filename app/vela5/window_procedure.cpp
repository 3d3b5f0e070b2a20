// vela5: the start-up with its single-instance test and the full-screen switch, and the
// message set of the window procedure.
#include "app/command_dispatch.h"
#include "app/common_messages.h"
#include "app/main_window.h"
#include "app/map_view.h"
#include "app/shell_handlers.h"
#include "app/view_input.h"
#include "base/app_state.h"
#include "resources/command_ids.h"

BOOL InitMainWindow(HINSTANCE instance, int showCommand) {
    appState.instanceHandle = instance;
    // Both strings are needed first: FindWindowW below looks for a running instance by class and
    // title together.
    LoadStringW(instance, IDS_CLASS, appState.windowClassName, 100);
    LoadStringW(instance, IDS_TITLE, appState.windowTitle, 100);
    appState.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    appState.screenHeight = GetSystemMetrics(SM_CYSCREEN);

    HWND running = FindWindowW(appState.windowClassName, appState.windowTitle);
    if (running != nullptr) {
        // Setting the low bit of the handle is the Pocket PC way to bring forward the windows
        // owned by the running instance, such as an open dialog, along with it.
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(running) | 1));
        return FALSE;
    }

    RegisterMainWindowClass(instance, appState.windowClassName);
    // WM_CREATE is handled inside this call, so the instance handle and the screen size must
    // already be in appState.
    HWND window = CreateWindowExW(0, appState.windowClassName, appState.windowTitle, WS_VISIBLE, 0,
                                  0, appState.screenWidth, appState.screenHeight, nullptr, nullptr,
                                  instance, nullptr);
    if (window == nullptr) return FALSE;

    SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
    ShowWindow(appState.menuBarHandle, SW_HIDE);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    // The box is modal: start-up waits here until it is dismissed, while the window already
    // receives messages.
    MessageBoxW(window, u"Do not operate this program while driving!", u"Warning!", MB_OK);
    return TRUE;
}

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            OnMainWindowActivate(window, wParam, lParam);
            break;
        // Swallowed here, so it reaches neither HandleCommonMessage nor DefWindowProcW.
        case WM_SETTINGCHANGE:
            break;
        case WM_KEYDOWN:
            HandleViewKey(window, static_cast<UINT>(wParam));
            // Runs for every key, including those HandleViewKey ignores.
            PaintMapView(window);
            break;
        case WM_COMMAND:
            // The low word holds the command's identifier; a command the dispatcher does not take
            // goes on to the default handling.
            if (!DispatchCommand(window, LOWORD(wParam), wParam, lParam)) {
                return DefWindowProcW(window, message, wParam, lParam);
            }
            break;
        default:
            if (!HandleCommonMessage(window, message, lParam)) {
                return DefWindowProcW(window, message, wParam, lParam);
            }
    }
    return EndHandledMessage();
}
