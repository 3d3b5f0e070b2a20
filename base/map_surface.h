// MapSurface: the map image that the view shows and the track is stamped onto.
#pragma once

#include "platform/platform.h"

// Makes `bitmap` the map image and marks a map as present: releases the previous surface,
// context before bitmap, and selects `bitmap` into a new memory context compatible with the
// screen. A null bitmap (an image that failed to decode) leaves a surface without a size, on
// which the view keeps the previous image size.
void InstallMapSurface(HBITMAP bitmap);

// The map image of the file at `path` as the edition's decoder reads it: any image format for
// vela5, .bmp only for rovina2. Null when it cannot be decoded.
HBITMAP DecodeMapImage(LPCWSTR path);

// Draws a tiled map's window again from its tiles, dropping what was drawn on the map; FALSE
// when the map is no tiled map. Defined with the tiled map (map/tiled_map.cpp).
BOOL ClearTiledMap();
