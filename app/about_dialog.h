// The About dialog (103): it opens where its template puts it and closes by its caption's OK.
#pragma once

#include "platform/platform.h"

BOOL AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
