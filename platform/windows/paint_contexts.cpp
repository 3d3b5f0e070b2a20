// The drawing contexts of windows: a paint's and GetDC's both draw on the screen surface, and
// giving one back tells the front end that the screen changed.
#include "platform/drawing/screen_surface.h"
#include "platform/windows/window_table.h"

using platform::LiveWindow;
using platform::TheScreen;

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return nullptr;
    record->invalid = false;
    platform::PrepareScreen();
    HDC dc = &TheScreen().dc;
    if (paint != nullptr) {
        *paint = {dc, FALSE, {0, 0, TheScreen().width, TheScreen().height}};
    }
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT*) {
    if (LiveWindow(window) == nullptr) return FALSE;
    platform::NotifyScreenDrawn();
    return TRUE;
}

HDC GetDC(HWND window) {
    if (window != nullptr && LiveWindow(window) == nullptr) return nullptr;
    platform::PrepareScreen();
    return &TheScreen().dc;
}

int ReleaseDC(HWND, HDC dc) {
    if (dc != &TheScreen().dc) return 0;
    platform::NotifyScreenDrawn();
    return 1;
}
