// Moving the view by hand: the arrow keys and the stylus. The stylus down and up, which also
// show bars, belong to each edition's shell (app/<edition>/stylus_touch.cpp).
#pragma once

#include <cstdint>

#include "platform/platform.h"

void HandleViewKey(HWND window, UINT key);
void HandleStylusDown(HWND window, LPARAM point);
void HandleStylusMove(HWND window, LPARAM point);
void HandleStylusUp(HWND window, LPARAM point);

// The stylus point of a message: x the low 16 bits, y the high, both unsigned.
inline int32_t StylusX(LPARAM point) {
    return LOWORD(static_cast<uintptr_t>(point));
}
inline int32_t StylusY(LPARAM point) {
    return HIWORD(static_cast<uintptr_t>(point));
}
