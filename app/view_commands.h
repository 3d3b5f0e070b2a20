// The view's menu commands: zoom, invert, track stamping and its clear, and the cursor size.
#pragma once

#include "platform/platform.h"

// "x1" 1.0, "x2" 0.5, "x1/2" 2.0: image pixels per screen pixel.
void SetViewZoom(HWND window, float zoom);
void ToggleInvertView(HWND window);
// Track stamping runs full screen, with every bar and the input panel out of the way.
void StartTrack(HWND window);
void StopTrack(HWND window);
// Stops stamping and returns the map to its image without the stamps.
void ClearTrack(HWND window);
void ToggleSmallCursor();
