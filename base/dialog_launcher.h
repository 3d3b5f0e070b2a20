// Running the dialog templates of the resources, and the centring every dialog but About does.
#pragma once

#include "platform/platform.h"

// Runs dialog `dialogNumber` of the program's resources modally over `owner` and returns when
// it ends. A template that is not there runs nothing and returns at once.
INT_PTR RunDialog(HWND owner, int dialogNumber, DLGPROC procedure);

// Moves the dialog to the middle of its parent's client area, clamped to its top left corner:
// a dialog larger than the parent lands at 0 on that axis. A dialog whose rectangle cannot be
// read stays where it is.
void CentreDialog(HWND dialog);
