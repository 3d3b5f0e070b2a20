// The manual log's dialog (105, 108 in rovina2): each opening adds the position line of the moment
// to the notebook as the next numbered entry and shows the whole notebook for reading and typing.
// "OK" closes it, leaving what was typed since the last "Save" out of the notebook; "Save"
// takes the field into the notebook and writes it to a file; "Read" appends a file; "Clear"
// empties the notebook and starts the numbering again.
#pragma once

#include "platform/platform.h"

// Runs dialog 105 over `owner` and returns when it is closed.
void RunManualLogDialog(HWND owner);

BOOL ManualLogDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
