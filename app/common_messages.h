// The messages both editions' window procedures handle alike, and the poll that ends every
// handled message. Each edition's procedure (app/<edition>/window_procedure.cpp) handles its
// own messages first and hands the rest here.
#pragma once

#include "platform/platform.h"

// Handles the window's creation, destruction, paint and the stylus; 1 when the message was one
// of them, 0 otherwise (the caller then hands it to DefWindowProcW).
int HandleCommonMessage(HWND window, UINT message, LPARAM lParam);

// The closing poll: every handled message ends with one read of the GPS while it runs.
LRESULT EndHandledMessage();
