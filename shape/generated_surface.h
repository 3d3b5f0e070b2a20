// The empty MapSurface made for a shapefile layer when no map is loaded, and its BackupImage.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "shape/shape_reader.h"

// The size of a generated surface: surfaceScale x 1024 wide, and that width times
// surfaceAspect high. FALSE for a height that does not fit in 32 bits.
BOOL GeneratedSurfaceSize(int32_t* width, int32_t* height);

// Makes MapSurface and BackupImage, 8 bits per pixel, sized from surfaceScale and the box of
// `index`, calibrates them so that the box fills the surface with north up, and marks the map
// as generated. FALSE, after its message, when the surface cannot be made; without a backup
// image it goes on after its message. The box must be usable (ShapeBoxUsable).
BOOL CreateMapSurface(HWND owner, const ShapeIndex& index);

// Copies MapSurface onto BackupImage, when there is one.
void SaveBackupImage();
