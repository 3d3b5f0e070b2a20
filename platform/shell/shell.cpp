// The shell's bars as tracked state; the front end shows them from Shell().
#include "platform/shell/shell.h"

#include "platform/platform_state.h"
#include "platform/resources/resources.h"

namespace platform {

void NotifyShellChanged() {
    if (State().frontEnd != nullptr) State().frontEnd->ShellChanged();
}

const ShellState& Shell() {
    ShellState& shell = State().shell;
    WindowRecord* bar = LiveWindow(State().menuBar);
    shell.menuBarExists = bar != nullptr;
    shell.menuBarVisible = bar != nullptr && bar->visible;
    WindowRecord* commandBar = LiveWindow(State().commandBar);
    shell.commandBarExists = commandBar != nullptr;
    shell.commandBarVisible = commandBar != nullptr && commandBar->visible;
    return shell;
}

const MenuResource* ShownMenu() {
    const ShellState& shell = Shell();
    if (shell.commandBarExists && shell.commandBarMenu != nullptr) return shell.commandBarMenu;
    if (shell.menuBarExists && shell.menuBarButtons != nullptr) {
        return FindMenu(shell.menuBarModule, shell.menuBarButtons->menu);
    }
    return nullptr;
}

bool IsShellBar(HWND window) {
    return window != nullptr &&
           (window == State().menuBar || window == State().commandBar || window == State().taskBar);
}

void EnsureTaskBar() {
    if (LiveWindow(State().taskBar) != nullptr) return;
    auto bar = std::make_unique<WindowRecord>();
    bar->className = kTaskBarClass;
    bar->visible = State().shell.taskBarVisible;
    State().taskBar = bar.get();
    State().windows.push_back(std::move(bar));
}

void SetInputPanelOpen(bool open) {
    State().shell.inputPanelOpen = open;
}

}  // namespace platform

BOOL SHFullScreen(HWND window, DWORD state) {
    if (platform::LiveWindow(window) == nullptr) return FALSE;
    platform::ShellState& shell = platform::State().shell;
    if (state & SHFS_SHOWTASKBAR) shell.taskBarVisible = true;
    if (state & SHFS_HIDETASKBAR) shell.taskBarVisible = false;
    if (WindowRecord* taskBar = platform::LiveWindow(platform::State().taskBar)) {
        taskBar->visible = shell.taskBarVisible;
    }
    if (state & SHFS_SHOWSIPBUTTON) shell.sipButtonVisible = true;
    if (state & SHFS_HIDESIPBUTTON) shell.sipButtonVisible = false;
    platform::NotifyShellChanged();
    return TRUE;
}

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
    if (info == nullptr || platform::LiveWindow(info->hwndParent) == nullptr) return FALSE;
    // The description names the menu whose pop-ups its buttons open: both must be there.
    const MenuBarResource* buttons = platform::FindMenuBar(info->hInstRes, info->nToolBarId);
    if (buttons == nullptr || platform::FindMenu(info->hInstRes, buttons->menu) == nullptr) {
        return FALSE;
    }
    auto bar = std::make_unique<WindowRecord>();
    bar->className = u"menu_worker";
    bar->parent = info->hwndParent;
    bar->visible = true;
    HWND handle = bar.get();
    platform::State().windows.push_back(std::move(bar));
    platform::State().menuBar = handle;
    platform::State().shell.menuBarButtons = buttons;
    platform::State().shell.menuBarModule = info->hInstRes;
    info->hwndMB = handle;
    platform::NotifyShellChanged();
    return TRUE;
}

BOOL SHHandleWMActivate(HWND window, WPARAM, LPARAM, SHACTIVATEINFO* info, DWORD) {
    return platform::LiveWindow(window) != nullptr && info != nullptr ? TRUE : FALSE;
}

BOOL SipShowIM(DWORD flags) {
    platform::State().shell.inputPanelOpen = (flags & SIPF_ON) != 0;
    platform::NotifyShellChanged();
    return TRUE;
}

HWND CommandBar_Create(HINSTANCE, HWND parent, int) {
    if (platform::LiveWindow(parent) == nullptr) return nullptr;
    auto bar = std::make_unique<WindowRecord>();
    bar->className = u"command_bar";
    bar->parent = parent;
    bar->visible = true;
    HWND handle = bar.get();
    platform::State().windows.push_back(std::move(bar));
    platform::State().commandBar = handle;
    platform::State().shell.commandBarMenu = nullptr;
    platform::State().shell.commandBarCloseButton = false;
    platform::NotifyShellChanged();
    return handle;
}

BOOL CommandBar_InsertMenubar(HWND bar, HINSTANCE instance, WORD menu, WORD) {
    if (bar == nullptr || bar != platform::State().commandBar ||
        platform::LiveWindow(bar) == nullptr) {
        return FALSE;
    }
    const MenuResource* found = platform::FindMenu(instance, menu);
    if (found == nullptr) return FALSE;
    platform::State().shell.commandBarMenu = found;
    platform::NotifyShellChanged();
    return TRUE;
}

BOOL CommandBar_AddAdornments(HWND bar, DWORD, DWORD) {
    if (bar == nullptr || bar != platform::State().commandBar ||
        platform::LiveWindow(bar) == nullptr) {
        return FALSE;
    }
    platform::State().shell.commandBarCloseButton = true;
    platform::NotifyShellChanged();
    return TRUE;
}

BOOL CommandBar_Show(HWND bar, BOOL show) {
    if (bar == nullptr || bar != platform::State().commandBar) return FALSE;
    ShowWindow(bar, show ? SW_SHOW : SW_HIDE);
    return TRUE;
}
