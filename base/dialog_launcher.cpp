/*
 * Runs modal dialogs from the program's resource templates and places a dialog in the middle of
 * its parent.
 */
#include "base/dialog_launcher.h"

#include <algorithm>

#include "base/app_state.h"

INT_PTR RunDialog(HWND owner, int dialogNumber, DLGPROC procedure) {
    HRSRC resource = FindResourceW(
        appState.instanceHandle, MAKEINTRESOURCEW(static_cast<uintptr_t>(dialogNumber)), RT_DIALOG);
    // The handle from LoadResource serves directly as the template's address.
    auto dialogTemplate =
        static_cast<LPCDLGTEMPLATEW>(LoadResource(appState.instanceHandle, resource));
    return DialogBoxIndirectParamW(appState.instanceHandle, dialogTemplate, owner, procedure, 0);
}

// The parent's client coordinates are screen coordinates: the main window covers the screen
// from (0, 0).
void CentreDialog(HWND dialog) {
    RECT own;
    if (!GetWindowRect(dialog, &own)) return;
    RECT parent{};
    GetClientRect(GetParent(dialog), &parent);
    // Negative when the dialog is the larger: a parent 240 wide and a dialog 300 wide give -30,
    // which becomes 0 below.
    int32_t x = ((parent.right - parent.left) - (own.right - own.left)) / 2;
    int32_t y = ((parent.bottom - parent.top) - (own.bottom - own.top)) / 2;
    // SWP_NOSIZE makes the call ignore the two zero sizes.
    SetWindowPos(dialog, nullptr, std::max(x, 0), std::max(y, 0), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
