// Windows and messages: window classes and windows, the one message queue and window
// procedures, and the contexts a window paints with.
//
// One thread, one queue. PostMessageW queues; SendMessageW calls the window procedure at once.
// GetMessageW hands out the next queued message; with none queued it asks the front end
// (FrontEnd::Idle), which waits for the person and delivers input or lets the first invalid
// window's WM_PAINT run. Modal windows run a nested loop (modal_loop.h) that keeps
// dispatching every message, the main window's paints included.
//
// In this folder: window_table (windows and classes), message_queue (the queue and its
// pacing), modal_loop, finding_windows (FindWindowW, SetForegroundWindow), window_geometry
// and paint_contexts (BeginPaint and GetDC, which land on the screen surface of drawing/).
#pragma once

#include "platform/win_types.h"

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

WORD RegisterClassW(const WNDCLASSW* windowClass);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int showCommand);
BOOL IsWindowVisible(HWND window);
BOOL UpdateWindow(HWND window);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
HWND FindWindowW(LPCWSTR className, LPCWSTR title);
BOOL SetForegroundWindow(HWND window);

// Window rectangles are in screen pixels; a dialog control's are relative to its dialog for
// SetWindowPos. A client rectangle starts at (0, 0).
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
// The parent of a child window, or the owner of a dialog.
HWND GetParent(HWND window);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;

BOOL GetMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

int GetSystemMetrics(int index);
// Milliseconds since some start: the monotonic clock, or the clock a front end installs
// (platform::SetTickSource).
uint64_t GetTickCount64();
// The file the program was started with (a file manager's "open with"), empty for none. Unlike
// the device's it holds that one name only, unquoted: not the program's name nor options.
LPCWSTR GetCommandLineW();
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HGDIOBJ GetStockObject(int object);

HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// Resource identifiers given as numbers, as MAKEINTRESOURCE does on the device.
inline LPCWSTR MAKEINTRESOURCEW(uintptr_t id) {
    return reinterpret_cast<LPCWSTR>(id);
}
inline bool IS_INTRESOURCE(LPCWSTR name) {
    return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}
