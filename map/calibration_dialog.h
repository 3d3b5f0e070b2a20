// Choosing and loading a calibration file, with the messages the user sees when it fails.
#pragma once

#include "platform/platform.h"

// Loads the calibration file at `path` (ReadCalibrationFile) and shows "can't read ndx file"
// when that fails, or for a georeferenced map too large for the linear projection how many
// pixels off it would be, or for one in a system that needs a grid that is not installed which
// grid. What a confirmed .ndx open dialog does with the chosen path.
BOOL LoadCalibrationOrReport(LPCWSTR path);

// The .ndx open dialog over the main window, offering calibrationPath, which then keeps the
// name chosen; loads the file chosen. Fails after a cancel (shows "can't open ndx file") or a
// failed load.
BOOL OpenCalibrationDialog();
