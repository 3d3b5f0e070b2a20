// The calibration file: a .ndx file of one line of eight comma-separated fields,
//   151,794,80.220582,12.980398,1190,113,80.264992,13.008697
//   x1  y1  lon1      lat1      x2   y2  lon2      lat2
#pragma once

#include <cstdint>

#include "base/app_state.h"
#include "map/world_calibration.h"
#include "platform/platform.h"

constexpr int32_t kCalibrationFieldCount = 8;
// A .ndx file's eight fields of at most 19 characters with their commas take 160 bytes, a
// world file's six numbers less; the rest leaves room for runs of commas, line breaks and a
// remark after the last field. A larger text file is no calibration and is refused from its
// size.
constexpr DWORD kMostCalibrationBytes = 4096;

// Reads the fields of `text` (ended by its first NUL) into `calibration`, each stored as soon
// as it is converted, and returns how many were stored. Commas separate fields; a run of
// commas, and commas before the first field, count as one separator. Every other character,
// line breaks included, belongs to its field, which is converted as atoi or atof would in the
// "C" locale (longest numeric prefix, 0 without one; integers beyond 32 bits saturate). Text
// after the eighth field is not looked at.
int32_t ParseCalibrationText(const char* text, MapCalibration& calibration);

// What reading a calibration file gave.
constexpr int32_t kCalibrationLoaded = 0;
constexpr int32_t kCalibrationUnreadable = 1;
// A georeferenced map too large for the linear projection: its error is given in pixels.
constexpr int32_t kCalibrationTooFar = 2;
// A georeference in a system that needs a grid that is not installed: the grid is named.
constexpr int32_t kCalibrationGridMissing = 3;

// Reads the file at `path` into appState.calibration: a .ndx file, or a world file or a
// GeoTIFF (map/georeference_file.h), told apart by content (and a world file by its name too).
// A .ndx file that cannot be read or holds fewer than eight fields leaves the fields before the
// first missing one replaced; a georeference that is refused (a world file or a TIFF that
// cannot be read among them), or a text file larger than kMostCalibrationBytes, leaves the
// calibration as it was. `fault` is set for kCalibrationTooFar and kCalibrationGridMissing.
// Shows nothing.
int32_t ReadCalibrationFile(LPCWSTR path, GeoreferenceFault* fault);

// ReadCalibrationFile, TRUE when loaded.
BOOL LoadCalibration(LPCWSTR path);
