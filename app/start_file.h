// The file the program was started with (`vela5 FILE`, a file manager's "open with"): a map
// image with the calibration found beside it, or a shapefile set, opened without the dialogs.
#pragma once

#include "platform/platform.h"

// A path ending in ".shp" (any case) is loaded as a shapefile layer; anything else as a map
// image, calibrated by the first of IMAGE.ndx, its world file (.pgw, .pngw, .wld and the
// like) and, for a TIFF, its own GeoTIFF tags. Failures show the messages of "Load" and the
// shapefile load, and the program goes on without that map.
void OpenStartFile(LPCWSTR path);
