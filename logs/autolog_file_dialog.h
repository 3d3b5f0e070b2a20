// Autolog "save" and "load" after "Yes" in their confirmation dialogs.
#pragma once

#include "platform/platform.h"

// The autolog file dialog over `owner`, offering autologPath, which then keeps the name
// chosen, then SaveAutolog or LoadAutolog on it. A cancelled dialog shows "can't open autolog
// file" and fails.
BOOL SaveAutologToChosenFile(HWND owner);
BOOL LoadAutologFromChosenFile(HWND owner);
