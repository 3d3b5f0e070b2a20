// Calibration files that GIS tools make: a world file (with the .prj beside it naming its
// coordinate system, if any) and a GeoTIFF's own tags.
#pragma once

#include "map/world_calibration.h"
#include "platform/platform.h"

// Not a georeference: the file is read as a .ndx file.
constexpr int32_t kNoGeoreference = -1;

// The calibration of the current map image from the GeoTIFF at `path`, by its tags: a kWorld*
// result (map/world_calibration.h), or kNoGeoreference for a file that is no TIFF. A TIFF
// without a georeference that can be used is refused (its bytes are no .ndx text). The file is
// opened once; its tags are read on that handle. A projected system is tried once at the map's
// centre: one that needs a grid that is not installed gives kWorldGridMissing. Writes
// appState.calibration only when calibrated, `fault` only for a refusal that has more to tell.
int32_t LoadGeoTiffGeoreference(LPCWSTR path, GeoreferenceFault* fault);

// The same from the world file at `path`, whose text (ended by its first NUL) is `text`:
// kNoGeoreference for a text that is no world file, unless the file is named as one
// (IsWorldFileName): then it is refused. So is a world file whose .prj is there but cannot be
// read (ReadPrjFile).
int32_t LoadWorldFileGeoreference(LPCWSTR path, const char* text, GeoreferenceFault* fault);

// TRUE when the file at `path` starts as a TIFF file does.
BOOL IsTiffFile(LPCWSTR path);
