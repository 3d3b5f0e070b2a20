// Modal message boxes, answered by the front end while the message loop runs underneath.
#pragma once

#include "platform/win_types.h"

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
