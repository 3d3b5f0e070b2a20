// Windows and their classes: creation, showing, invalidation and destruction. A window stays in
// the table until a reset, marked destroyed, so a stale handle is refused.
#include "platform/windows/window_table.h"

#include "platform/shell/shared_windows.h"
#include "platform/shell/shell_bars.h"
#include "platform/windows/message_queue.h"

namespace platform {

WindowTable& Windows() {
    static WindowTable table;
    return table;
}

WindowRecord* LiveWindow(HWND window) {
    if (window == nullptr) return nullptr;
    for (const auto& record : Windows().windows) {
        if (record.get() == window) return record->destroyed ? nullptr : record.get();
    }
    return nullptr;
}

HWND MainWindow() {
    for (const auto& record : Windows().windows) {
        if (!record->destroyed && record->parent == nullptr && record->proc != nullptr) {
            return record.get();
        }
    }
    return nullptr;
}

}  // namespace platform

using platform::LiveWindow;
using platform::Windows;

WORD RegisterClassW(const WNDCLASSW* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr) return 0;
    platform::WindowTable& table = Windows();
    for (const auto& known : table.classes) {
        if (known.name == windowClass->lpszClassName) return 0;
    }
    table.classes.push_back({windowClass->lpszClassName, *windowClass});
    table.classes.back().definition.lpszClassName = table.classes.back().name.c_str();
    return static_cast<WORD>(table.classes.size());
}

HWND CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU, HINSTANCE, void*) {
    if (className == nullptr) return nullptr;
    const WNDCLASSW* windowClass = nullptr;
    for (const auto& known : Windows().classes) {
        if (known.name == className) windowClass = &known.definition;
    }
    if (windowClass == nullptr) return nullptr;
    if (parent != nullptr && LiveWindow(parent) == nullptr) return nullptr;

    auto record = std::make_unique<WindowRecord>();
    record->className = className;
    record->title = title != nullptr ? title : u"";
    record->proc = windowClass->lpfnWndProc;
    record->parent = parent;
    record->style = style;
    record->rect = {x, y, x + width, y + height};
    record->visible = (style & WS_VISIBLE) != 0;
    record->invalid = record->visible;
    HWND window = record.get();
    Windows().windows.push_back(std::move(record));

    if (SendMessageW(window, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if (parent == nullptr) platform::PublishWindow(window);
    return window;
}

BOOL DestroyWindow(HWND window) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return FALSE;
    if (record->proc != nullptr) record->proc(window, WM_DESTROY, 0, 0);
    for (const auto& child : Windows().windows) {
        if (child->parent == window && !child->destroyed) DestroyWindow(child.get());
    }
    platform::WithdrawWindow(window);
    record->destroyed = true;
    if (platform::IsShellBar(window)) platform::NotifyShellChanged();
    platform::DropMessagesFor(window);
    return TRUE;
}

BOOL ShowWindow(HWND window, int showCommand) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return FALSE;
    bool wasVisible = record->visible;
    record->visible = showCommand != SW_HIDE;
    if (record->visible && !wasVisible) record->invalid = true;
    platform::ShellBarShown(window, record->visible);
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    WindowRecord* record = LiveWindow(window);
    return record != nullptr && record->visible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return FALSE;
    if (record->visible && record->invalid && record->proc != nullptr) {
        SendMessageW(window, WM_PAINT, 0, 0);
    }
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
    if (window == nullptr) {
        for (const auto& record : Windows().windows) record->invalid = true;
        return TRUE;
    }
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return FALSE;
    record->invalid = true;
    return TRUE;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return 0;
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_PAINT:
            record->invalid = false;
            return 0;
        default:
            return 0;
    }
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    return instance != nullptr ? static_cast<HICON>(name) : nullptr;
}
