/*
 * Routes the window messages both editions share to their handlers, and supplies the result a
 * handled message ends with.
 */
#include "app/common_messages.h"

#include "app/map_view.h"
#include "app/shell_handlers.h"
#include "app/view_input.h"
#include "base/app_state.h"
#include "gps/nmea_reader.h"

int HandleCommonMessage(HWND window, UINT message, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            // Stored before the creation handler runs, so code reached from there already finds
            // the window in appState.
            appState.mainWindow = window;
            OnMainWindowCreate(window);
            return 1;
        case WM_DESTROY:
            OnMainWindowDestroy(window);
            return 1;
        case WM_PAINT:
            PaintMapView(window);
            return 1;
        case WM_MOUSEMOVE:
            HandleStylusMove(window, lParam);
            return 1;
        case WM_LBUTTONDOWN:
            HandleStylusDown(window, lParam);
            return 1;
        case WM_LBUTTONUP:
            HandleStylusUp(window, lParam);
            return 1;
        default:
            return 0;
    }
}

LRESULT EndHandledMessage() {
    // A stopped GPS gives 0; otherwise PollGps's answer becomes the message's result.
    if (appState.gpsRunning == 0) return 0;
    return PollGps();
}
