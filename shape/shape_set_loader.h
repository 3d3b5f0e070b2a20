// One shapefile load: the set read, checked and drawn onto MapSurface as one more layer.
#pragma once

#include "platform/platform.h"

// Reads the set whose main file is `path`, makes a generated surface from its box when no map
// is loaded, and draws every record with its attributes, then saves the backup image. FALSE
// when the set cannot be read or is refused, after the message of the fault (owned by
// `owner`); what was drawn before the fault stays.
BOOL LoadShapeSet(HWND owner, LPCWSTR path);

// Draws the shown layers again, silently, onto `dc` as if it lay at (left, top) of MapSurface:
// how a tiled map's window puts its layers on the blocks it draws from tiles as it moves.
// Layers that can no longer be read are left out.
void DrawShownLayersOn(HDC dc, int32_t left, int32_t top);
