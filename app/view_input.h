// Moving the view by hand: the arrow keys and the stylus.
#pragma once

#include "platform/platform.h"

void HandleViewKey(HWND window, UINT key);
void HandleStylusDown(HWND window, LPARAM point);
void HandleStylusMove(HWND window, LPARAM point);
void HandleStylusUp(HWND window, LPARAM point);
