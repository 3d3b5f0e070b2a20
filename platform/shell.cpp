// The shell's bars as tracked state; the front end shows them from Shell().
#include "platform/shell.h"

#include "platform/platform_state.h"
#include "platform/resources.h"

namespace platform {

void NotifyShellChanged() {
    if (State().frontEnd != nullptr) State().frontEnd->ShellChanged();
}

// The menu bar flags are worked out again on each call from the window's record, so a bar that
// LiveWindow no longer finds reads as absent without anyone resetting them. The reference is to
// the shared state, which later calls change.
const ShellState& Shell() {
    ShellState& shell = State().shell;
    WindowRecord* bar = LiveWindow(State().menuBar);
    shell.menuBarExists = bar != nullptr;
    shell.menuBarVisible = bar != nullptr && bar->visible;
    return shell;
}

}  // namespace platform

BOOL SHFullScreen(HWND window, DWORD state) {
    if (platform::LiveWindow(window) == nullptr) return FALSE;
    platform::ShellState& shell = platform::State().shell;
    // A pair with neither bit set keeps its flag, and with both set hiding wins because it is
    // tested last. State 0x0006 hides the task bar and shows the SIP button.
    if (state & SHFS_SHOWTASKBAR) shell.taskBarVisible = true;
    if (state & SHFS_HIDETASKBAR) shell.taskBarVisible = false;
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
    // The handle is the record's own address, taken before the move empties `bar`; moving the
    // pointer leaves the record where it is.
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

// SIPF_OFF is 0 and cannot be tested as a bit, so flags without SIPF_ON close the panel.
BOOL SipShowIM(DWORD flags) {
    platform::State().shell.inputPanelOpen = (flags & SIPF_ON) != 0;
    platform::NotifyShellChanged();
    return TRUE;
}
