// The About dialog (103): it opens where its template puts it and closes by its caption's OK;
// rovina2's is centred and closes by the system's cancel too.
#pragma once

#include "platform/platform.h"

BOOL AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
