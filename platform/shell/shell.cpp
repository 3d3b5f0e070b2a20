// The shell's bars as tracked state; the front end shows them from Shell().
#include "platform/shell/shell.h"

#include "platform/installed_front_end.h"
#include "platform/resources/resources.h"
#include "platform/shell/shell_bars.h"
#include "platform/windows/window_table.h"

namespace platform {

ShellBars& Bars() {
    static ShellBars bars;
    return bars;
}

void NotifyShellChanged() {
    if (FrontEnd* frontEnd = InstalledFrontEnd()) frontEnd->ShellChanged();
}

// Existence and visibility of the menu bar and command bar are read afresh from the window records
// at each call, so a bar destroyed meanwhile shows as gone. Code that reads Bars().shell directly
// may see older values of these four flags. The reference returned is to the live state, not a
// snapshot.
const ShellState& Shell() {
    ShellState& shell = Bars().shell;
    WindowRecord* bar = LiveWindow(Bars().menuBar);
    shell.menuBarExists = bar != nullptr;
    shell.menuBarVisible = bar != nullptr && bar->visible;
    WindowRecord* commandBar = LiveWindow(Bars().commandBar);
    shell.commandBarExists = commandBar != nullptr;
    shell.commandBarVisible = commandBar != nullptr && commandBar->visible;
    return shell;
}

// The command bar's menu wins over the menu bar's. A command bar that has no menu yet does not
// hide the menu bar's.
const MenuResource* ShownMenu() {
    const ShellState& shell = Shell();
    if (shell.commandBarExists && shell.commandBarMenu != nullptr) return shell.commandBarMenu;
    if (shell.menuBarExists && shell.menuBarButtons != nullptr) {
        return FindMenu(shell.menuBarModule, shell.menuBarButtons->menu);
    }
    return nullptr;
}

namespace {

// An item with a pop-up is searched through its children and its own id is ignored, so just leaf
// items match.
bool MenuHas(std::span<const MenuItem> items, UINT command) {
    for (const MenuItem& item : items) {
        if (item.popup.empty() ? item.id == command : MenuHas(item.popup, command)) return true;
    }
    return false;
}

// Marks and texts can be set on the menu now shown and no other; a handle kept from an earlier
// menu fails here.
bool ShownMenuHas(HMENU menu, UINT command) {
    const MenuResource* shown = ShownMenu();
    return menu != nullptr && menu == shown && MenuHas(shown->items, command);
}

}  // namespace

// The null test keeps a null window from matching a bar handle that is itself null.
bool IsShellBar(HWND window) {
    return window != nullptr &&
           (window == Bars().menuBar || window == Bars().commandBar || window == Bars().taskBar);
}

// The task bar's visibility is stored here because Shell() does not derive it from the window
// record, as it does for the other two bars.
void ShellBarShown(HWND window, bool visible) {
    if (!IsShellBar(window)) return;
    if (window == Bars().taskBar) Bars().shell.taskBarVisible = visible;
    NotifyShellChanged();
}

// Does nothing while a task bar lives. A new one takes the remembered visibility, so a task bar
// hidden through SHFullScreen before it existed starts hidden.
void EnsureTaskBar() {
    if (LiveWindow(Bars().taskBar) != nullptr) return;
    auto bar = std::make_unique<WindowRecord>();
    bar->className = kTaskBarClass;
    bar->visible = Bars().shell.taskBarVisible;
    Bars().taskBar = AddWindow(std::move(bar));
}

// Stores the state without notifying the front end, unlike SipShowIM.
void SetInputPanelOpen(bool open) {
    Bars().shell.inputPanelOpen = open;
}

}  // namespace platform

// Any non-zero value means on. The front end hears of changes only, and the state is kept even
// when none is installed.
void KeepScreenOn(BOOL on) {
    bool& kept = platform::Bars().shell.screenKeptOn;
    if (kept == (on != FALSE)) return;
    kept = on != FALSE;
    if (platform::FrontEnd* frontEnd = platform::InstalledFrontEnd()) frontEnd->KeepScreenOn(kept);
}

BOOL ScreenKeptOn() {
    return platform::Bars().shell.screenKeptOn ? TRUE : FALSE;
}

// Each pair of bits is independent, and a pair with neither bit set stays as it was. State 0x000A
// hides both the task bar and the input panel button. With both bits of a pair set, hiding wins
// because it is applied last.
BOOL SHFullScreen(HWND window, DWORD state) {
    if (platform::LiveWindow(window) == nullptr) return FALSE;
    platform::ShellState& shell = platform::Bars().shell;
    if (state & SHFS_SHOWTASKBAR) shell.taskBarVisible = true;
    if (state & SHFS_HIDETASKBAR) shell.taskBarVisible = false;
    // The window record must follow the state, as the task bar's visibility is held in both.
    if (WindowRecord* taskBar = platform::LiveWindow(platform::Bars().taskBar)) {
        taskBar->visible = shell.taskBarVisible;
    }
    if (state & SHFS_SHOWSIPBUTTON) shell.sipButtonVisible = true;
    if (state & SHFS_HIDESIPBUTTON) shell.sipButtonVisible = false;
    platform::NotifyShellChanged();
    return TRUE;
}

// Checks everything before changing state, and fills in hwndMB on success alone. The newest bar
// becomes the tracked one.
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
    HWND handle = platform::AddWindow(std::move(bar));
    if (handle == nullptr) return FALSE;
    platform::Bars().menuBar = handle;
    platform::Bars().shell.menuBarButtons = buttons;
    // ShownMenu looks the menu up by id in this module, so the module and the buttons must be
    // replaced together.
    platform::Bars().shell.menuBarModule = info->hInstRes;
    info->hwndMB = handle;
    platform::NotifyShellChanged();
    return TRUE;
}

// Only validates its arguments; neither the shell state nor `info` is changed.
BOOL SHHandleWMActivate(HWND window, WPARAM, LPARAM, SHACTIVATEINFO* info, DWORD) {
    return platform::LiveWindow(window) != nullptr && info != nullptr ? TRUE : FALSE;
}

// Only the SIPF_ON bit counts, so SIPF_OFF, being zero, closes the panel.
BOOL SipShowIM(DWORD flags) {
    platform::Bars().shell.inputPanelOpen = (flags & SIPF_ON) != 0;
    platform::NotifyShellChanged();
    return TRUE;
}

// Must come before CommandBar_InsertMenubar and CommandBar_AddAdornments, which accept just the
// bar tracked here.
HWND CommandBar_Create(HINSTANCE, HWND parent, int) {
    if (platform::LiveWindow(parent) == nullptr) return nullptr;
    auto bar = std::make_unique<WindowRecord>();
    bar->className = u"command_bar";
    bar->parent = parent;
    bar->visible = true;
    HWND handle = platform::AddWindow(std::move(bar));
    if (handle == nullptr) return nullptr;
    platform::Bars().commandBar = handle;
    // This state outlives the window: without the reset, a new bar would show the menu and close
    // button of the one before.
    platform::Bars().shell.commandBarMenu = nullptr;
    platform::Bars().shell.commandBarCloseButton = false;
    platform::NotifyShellChanged();
    return handle;
}

// A handle to an earlier, replaced bar is refused even if its window still lives. On success this
// menu takes precedence in ShownMenu.
BOOL CommandBar_InsertMenubar(HWND bar, HINSTANCE instance, WORD menu, WORD) {
    if (bar == nullptr || bar != platform::Bars().commandBar ||
        platform::LiveWindow(bar) == nullptr) {
        return FALSE;
    }
    const MenuResource* found = platform::FindMenu(instance, menu);
    if (found == nullptr) return FALSE;
    platform::Bars().shell.commandBarMenu = found;
    platform::NotifyShellChanged();
    return TRUE;
}

BOOL CommandBar_AddAdornments(HWND bar, DWORD, DWORD) {
    if (bar == nullptr || bar != platform::Bars().commandBar ||
        platform::LiveWindow(bar) == nullptr) {
        return FALSE;
    }
    platform::Bars().shell.commandBarCloseButton = true;
    platform::NotifyShellChanged();
    return TRUE;
}

// Keeps no visibility of its own: Shell() reads it back from the window's record.
BOOL CommandBar_Show(HWND bar, BOOL show) {
    if (bar == nullptr || bar != platform::Bars().commandBar) return FALSE;
    ShowWindow(bar, show ? SW_SHOW : SW_HIDE);
    return TRUE;
}

// The handle is the address of the menu resource itself, which is what ShownMenuHas compares.
HMENU GetShownMenu() {
    return platform::ShownMenu();
}

// Returns the previous mark, or -1 when the menu is not the one shown or lacks the command.
// Checking an item with no entry stores true, counts one change and returns MF_UNCHECKED; the same
// call again returns MF_CHECKED from the early exit.
DWORD CheckMenuItem(HMENU menu, UINT command, UINT check) {
    platform::ShellState& shell = platform::Bars().shell;
    const bool checked = (check & MF_CHECKED) != 0;
    // A mark kept is an item of the menu shown: an unchanged one is answered without the walk.
    const auto found = shell.checks.find(command);
    if (menu != nullptr && found != shell.checks.end() && found->second == checked) {
        return checked ? MF_CHECKED : MF_UNCHECKED;
    }
    if (!platform::ShownMenuHas(menu, command)) return static_cast<DWORD>(-1);
    // No entry means unchecked. This must be read before the store below, which overwrites the
    // entry `found` points to.
    const bool was = found != shell.checks.end() && found->second;
    shell.checks[command] = checked;
    if (was != checked) {
        ++shell.marksChanged;
        platform::NotifyShellChanged();
    }
    return was ? MF_CHECKED : MF_UNCHECKED;
}

// A null text removes the override. Setting the text already kept, or removing one that is not
// there, succeeds without a notification.
BOOL SetMenuItemText(HMENU menu, UINT command, LPCWSTR text) {
    if (!platform::ShownMenuHas(menu, command)) return FALSE;
    platform::ShellState& shell = platform::Bars().shell;
    const auto found = shell.texts.find(command);
    if (text == nullptr) {
        if (found == shell.texts.end()) return TRUE;
        shell.texts.erase(found);
    } else {
        if (found != shell.texts.end() && found->second == text) return TRUE;
        shell.texts[command] = text;
    }
    // The same counter serves check marks and texts, and moves only when one of them really
    // changed.
    ++shell.marksChanged;
    platform::NotifyShellChanged();
    return TRUE;
}
