// The map clear: returns MapSurface to the map without the GPS stamps and autolog marks.
#pragma once

#include "platform/platform.h"

// Used by the "Clear" commands and by the autolog's "clear" and "erase"; always returns TRUE.
// A generated map is copied back from its backup image, when it has one.
// An image map is decoded again from mapImagePath and replaces MapSurface only when that
// worked; mapLoaded is left as it was.
BOOL ClearMap(HWND window);
