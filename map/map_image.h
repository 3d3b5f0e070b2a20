// The user's map image: chosen in the open dialog, decoded into MapSurface, followed at once by
// the choice of its calibration file.
#pragma once

#include "platform/platform.h"

// 1 when the file at `path` can be opened for reading, else 0.
BOOL FileExists(LPCWSTR path);

// The "Load" command, with `window` (the main window) as owner. Offers mapImagePath, which
// then keeps the name chosen; decodes the image into a new MapSurface, drops the previous one
// and the backup image of a generated map, then runs the .ndx dialog. 1 when a new image was
// loaded, whatever became of the calibration; 0 after a cancel (shows "can't open file") or
// for a file that cannot be opened or decoded ("can't read file"), the current map kept.
BOOL OpenMapImage(HWND window);

// The image at mapImagePath made the map, as "Load" does after its dialog and before the
// calibration: 0 for a file that cannot be opened or decoded ("can't read file", owned by
// `window`), the current map kept.
BOOL LoadMapImageFile(HWND window);
