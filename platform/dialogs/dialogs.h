// Dialogs: modal dialogs made from templates, their controls by identifier, and the
// dialog-unit scale. The front end shows a dialog and acts on it through the functions in
// platform/frontend.h.
//
// In this folder: dialogs, dialog_template (templates as data), message_box and file_dialog;
// each is a modal window run by the nested loop of platform/windows/modal_loop.h.
#pragma once

#include "platform/dialogs/dialog_template.h"
#include "platform/win_types.h"

using INT_PTR = intptr_t;

// Returns TRUE when it handled the message; FALSE leaves it to the dialog's default handling.
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

constexpr WORD BN_CLICKED = 0;

// Runs the dialog modally: creates it and its controls, sends WM_INITDIALOG (lParam =
// `param`), then dispatches every message until EndDialog. Returns EndDialog's result, or -1
// when the dialog cannot be made (no template, no procedure, no front end).
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                DLGPROC dialogProc, LPARAM param);
// Ends the dialog's modal loop with `result` once the current message has been handled.
BOOL EndDialog(HWND dialog, INT_PTR result);

HWND GetDlgItem(HWND dialog, int control);
BOOL SetDlgItemTextW(HWND dialog, int control, LPCWSTR text);
// Copies at most maxCount - 1 characters and a terminator; returns the number copied.
UINT GetDlgItemTextW(HWND dialog, int control, LPWSTR buffer, int maxCount);

namespace platform {

// Dialog units to pixels: "System" 8 gives 1.5 pixels per unit on both axes.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);

}  // namespace platform
