// Window rectangles: where a window is, its client area, its parent, and moving it.
#include "platform/windows/window_table.h"

using platform::LiveWindow;

BOOL GetWindowRect(HWND window, RECT* rect) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr || rect == nullptr) return FALSE;
    *rect = record->rect;
    if (record->control != nullptr) {
        // A control's rectangle is kept relative to its dialog.
        RECT dialog{};
        // If the parent is no longer live this call fails and the dialog rectangle stays zero,
        // leaving the control's own coordinates. Otherwise a control at left 10 in a dialog at
        // left 100 is reported at 110.
        GetWindowRect(record->parent, &dialog);
        rect->left += dialog.left;
        rect->right += dialog.left;
        rect->top += dialog.top;
        rect->bottom += dialog.top;
    }
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr || rect == nullptr) return FALSE;
    *rect = {0, 0, record->rect.right - record->rect.left, record->rect.bottom - record->rect.top};
    return TRUE;
}

HWND GetParent(HWND window) {
    WindowRecord* record = LiveWindow(window);
    return record != nullptr && LiveWindow(record->parent) != nullptr ? record->parent : nullptr;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return FALSE;
    RECT& rect = record->rect;
    // The size is applied first, from the old corner, so that the move below carries the new size
    // along. {10, 20, 110, 70} resized to 200 by 80 is {10, 20, 210, 100}, and moved to 5, 5 it
    // becomes {5, 5, 205, 85}.
    if ((flags & SWP_NOSIZE) == 0) {
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
    }
    if ((flags & SWP_NOMOVE) == 0) {
        rect = {x, y, x + (rect.right - rect.left), y + (rect.bottom - rect.top)};
    }
    return TRUE;
}
