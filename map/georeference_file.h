// Calibration files that GIS tools make: a world file (with the .prj beside it naming its
// coordinate system, if any) and a GeoTIFF's own tags.
#pragma once

#include "platform/platform.h"

// Not a georeference: the file is read as a .ndx file.
constexpr int32_t kNoGeoreference = -1;

// The calibration of the current map image from the file at `path`, whose text (ended by its
// first NUL) is `text`, or null for a file not read as text: a kWorld* result
// (map/world_calibration.h), or kNoGeoreference for a file that is neither a world file nor
// a GeoTIFF with a georeference. Writes appState.calibration only when calibrated.
int32_t LoadGeoreference(LPCWSTR path, const char* text, double* offPixels);

// TRUE when the file at `path` starts as a TIFF file does.
BOOL IsTiffFile(LPCWSTR path);
