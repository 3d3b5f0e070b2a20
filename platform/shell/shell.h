// The shell: the handheld shells, kept as state that the front end shows: the Pocket PC
// shell's full-screen switching, menu bar, activation and input panel; the command bar and the
// task bar window of devices without it; the checks and texts it shows on the menus' items;
// and whether the display is to stay on, which the front end asks of the desktop.
//
// In this folder: shell (the calls and the bars' state, shell_bars.h), and single instance:
// shared_windows (top-level windows that the user's other processes find and raise) over
// window_sockets (the datagram sockets they are reached by).
#pragma once

#include "platform/win_types.h"

constexpr DWORD SHFS_SHOWTASKBAR = 0x0001;
constexpr DWORD SHFS_HIDETASKBAR = 0x0002;
constexpr DWORD SHFS_SHOWSIPBUTTON = 0x0004;
constexpr DWORD SHFS_HIDESIPBUTTON = 0x0008;

constexpr DWORD SIPF_OFF = 0x00000000;
constexpr DWORD SIPF_ON = 0x00000001;

struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;
    DWORD clrBk;
};

struct SHACTIVATEINFO {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
};

BOOL SHFullScreen(HWND window, DWORD state);
BOOL SHCreateMenuBar(SHMENUBARINFO* info);
BOOL SHHandleWMActivate(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info,
                        DWORD flags);
BOOL SipShowIM(DWORD flags);

// Keeps the display from blanking while `on` (the GPS runs), through the front end, which asks
// the desktop. Off at start and after ResetPlatform.
void KeepScreenOn(BOOL on);
BOOL ScreenKeptOn();

// The command bar: a bar along the top of its parent that carries a menu of the resources and,
// with its adornments, a close button that sends WM_CLOSE to the parent. It is a window: shown
// and hidden by CommandBar_Show, ended by DestroyWindow. A bar starts visible, without a menu.
HWND CommandBar_Create(HINSTANCE instance, HWND parent, int id);
BOOL CommandBar_InsertMenubar(HWND bar, HINSTANCE instance, WORD menu, WORD button);
BOOL CommandBar_AddAdornments(HWND bar, DWORD flags, DWORD reserved);
BOOL CommandBar_Show(HWND bar, BOOL show);

// The menus' marks, by command identifier over every menu the shell shows (the one menu of
// the program, whichever bar carries it): a check beside an item (MF_CHECKED) or none
// (MF_UNCHECKED); the previous state, or -1 for a command no menu has.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
DWORD CheckMenuItem(HMENU menu, UINT command, UINT check);
// A text shown for the item instead of the resource's; null puts the resource's back.
BOOL SetMenuItemText(HMENU menu, UINT command, LPCWSTR text);
// The program's menu as the bars show it, for the two calls above; null before a bar has one.
HMENU GetShownMenu();

// The class of the platform's task bar window, which FindWindowW finds; ShowWindow with SW_SHOW
// and SW_HIDE shows and hides the task bar.
inline constexpr char16_t kTaskBarClass[] = u"HHTaskBar";
