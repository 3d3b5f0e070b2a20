// The .ndx calibration file: one line of eight comma-separated fields,
//   151,794,80.220582,12.980398,1190,113,80.264992,13.008697
//   x1  y1  lon1      lat1      x2   y2  lon2      lat2
#pragma once

#include <cstdint>

#include "app/app_state.h"
#include "platform/platform.h"

constexpr int32_t kCalibrationFieldCount = 8;
// Eight fields of at most 19 characters with their commas take 160 bytes; the rest leaves room
// for runs of commas, line breaks and a remark after the last field. A larger file is no
// calibration and is refused from its size.
constexpr DWORD kMostCalibrationBytes = 4096;

// Reads the fields of `text` (ended by its first NUL) into `calibration`, each stored as soon
// as it is converted, and returns how many were stored. Commas separate fields; a run of
// commas, and commas before the first field, count as one separator. Every other character,
// line breaks included, belongs to its field, which is converted as atoi or atof would in the
// "C" locale (longest numeric prefix, 0 without one; integers beyond 32 bits saturate). Text
// after the eighth field is not looked at.
int32_t ParseCalibrationText(const char* text, MapCalibration& calibration);

// Reads the whole file at `path` into appState.calibration. Fails when the file cannot be
// read, is larger than kMostCalibrationBytes or holds fewer than eight fields; the fields before
// the first missing one are then already replaced. Shows nothing.
BOOL LoadCalibration(LPCWSTR path);
