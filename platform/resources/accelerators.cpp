// TranslateAcceleratorW: key messages that match the table become WM_COMMAND.
#include "platform/resources/resources.h"
#include "platform/windows/windowing.h"

namespace {

// Turns the entry's flag bits into the MOD_ mask a message carries, so the two can be compared
// whole: FCONTROL | FSHIFT becomes MOD_CONTROL | MOD_SHIFT.
DWORD ModifiersOf(BYTE fVirt) {
    DWORD modifiers = 0;
    if (fVirt & FALT) modifiers |= MOD_ALT;
    if (fVirt & FCONTROL) modifiers |= MOD_CONTROL;
    if (fVirt & FSHIFT) modifiers |= MOD_SHIFT;
    return modifiers;
}

bool Matches(const ACCEL& entry, const MSG& message) {
    bool virtualKey = (entry.fVirt & FVIRTKEY) != 0;
    switch (message.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // The modifiers must be equal, not merely included: an entry for Ctrl+S doesn't match
            // while Shift is held too.
            return virtualKey && entry.key == message.wParam &&
                   ModifiersOf(entry.fVirt) == message.keyModifiers;
        case WM_CHAR:
        case WM_SYSCHAR:
            // A character entry names the character; of the modifiers only Alt counts.
            return !virtualKey && entry.key == message.wParam &&
                   ((entry.fVirt & FALT) != 0) == ((message.keyModifiers & MOD_ALT) != 0);
        default:
            return false;
    }
}

}  // namespace

int TranslateAcceleratorW(HWND window, HACCEL table, const MSG* message) {
    if (window == nullptr || table == nullptr || message == nullptr) return 0;
    // The first matching entry wins, so table order decides between duplicates. SendMessageW
    // returns after the command is handled; the 1 in the high word marks it as coming from an
    // accelerator.
    for (const ACCEL& entry : table->entries) {
        if (Matches(entry, *message)) {
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
            return 1;
        }
    }
    return 0;
}
