// The view's menu commands: zoom, invert, night, the map clear of "Clear", and the cursor size. The
// track's commands, which also switch bars, are in app/bar_commands.h.
#pragma once

#include "platform/platform.h"

// "x1" 1.0, "x2" 0.5, "x1/2" 2.0: image pixels per screen pixel.
void SetViewZoom(HWND window, float zoom);
// "Level +" (`step` 1) and "Level -" (-1): back to x1 from x1/2 or x2 the other way, else one
// level of a tiled map finer or coarser, else (past its levels, or on an image map) x2 or x1/2.
void StepZoom(HWND window, int32_t step);
void ToggleInvertView(HWND window);
// Night colours on the screen: dark where the view is light, dim red or amber where it is dark.
void ToggleNightView(HWND window);
// Stops stamping and returns the map to its image without the stamps.
void ClearTrack(HWND window);
void ToggleSmallCursor();
