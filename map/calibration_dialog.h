// Loading a calibration the user chose, with the message the user sees when it fails.
#pragma once

#include "platform/platform.h"

// Loads the .ndx file at `path` (LoadCalibration) and shows "can't read ndx file" when that
// fails. What a confirmed .ndx open dialog does with the chosen path.
BOOL LoadCalibrationOrReport(LPCWSTR path);
