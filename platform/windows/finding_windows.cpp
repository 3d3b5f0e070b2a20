// Finding windows by class and title, and bringing one to the front: the shell's task bar is
// made when first looked for, and windows of the user's other processes are found through
// the shared windows.
#include <cstdint>
#include <string>

#include "platform/shell/shared_windows.h"
#include "platform/shell/shell.h"
#include "platform/shell/shell_bars.h"
#include "platform/windows/window_table.h"

namespace {

bool SameText(LPCWSTR a, const std::u16string& b) {
    return a != nullptr && b == a;
}

}  // namespace

HWND FindWindowW(LPCWSTR className, LPCWSTR title) {
    if (SameText(className, kTaskBarClass)) platform::EnsureTaskBar();
    for (const WindowRecord* record : platform::Windows().live) {
        if (record->remote) continue;
        if (className != nullptr && !SameText(className, record->className)) continue;
        if (title != nullptr && !SameText(title, record->title)) continue;
        return record->handle;
    }
    return platform::FindWindowElsewhere(className, title);
}

BOOL SetForegroundWindow(HWND window) {
    // Callers may pass the handle with its lowest bit set, which asks for the window's
    // owned windows to come forward too; the handle is the value without that bit.
    auto value = reinterpret_cast<uintptr_t>(window) & ~uintptr_t{1};
    return platform::BringForward(reinterpret_cast<HWND>(value)) ? TRUE : FALSE;
}
