// The two calibration points of a georeferenced map image (a world file's six terms, in
// degrees or in a projected system), and how far the linear projection then is from the
// truth.
#pragma once

#include "base/app_state.h"
#include "map/world_file.h"

// What became of a georeference offered as the calibration.
constexpr int32_t kWorldCalibrated = 0;
// Rotation terms, a pixel of no width or height, degrees out of range, or a corner PROJ
// cannot place: the georeference is not used.
constexpr int32_t kWorldRefused = 1;
// The linear projection would put a corner or the centre more than a pixel from where PROJ
// puts it.
constexpr int32_t kWorldTooFar = 2;

// The georeference's system needs a grid that is not installed: it places no point.
constexpr int32_t kWorldGridMissing = 3;

// What a refused georeference has to tell.
struct GeoreferenceFault {
    double offPixels;      // kWorldTooFar: the largest error of the linear projection, in pixels
    char missingGrid[64];  // kWorldGridMissing: the grid, as the system names it
};

// Pixels the linear projection may be off at the image's corners and centre.
constexpr double kMostPixelsOff = 1.0;

// The calibration of a `width` × `height` image whose pixels `world` places, in degrees
// (`system` null) or in `system`'s coordinates. In degrees the two points follow exactly:
// the lower-left corner of the image at pixel (0, height) and the upper-right one at
// (width, 0), so each position projects into the pixel that holds it. In a projected system
// the points are those of the straight-line fit, per axis, of pixel to degrees over the four
// corners and the centre as PROJ places them; `offPixels` is the largest distance between
// where the fit and PROJ put one of them. `calibration` is written only when calibrated.
int32_t CalibrateFromWorld(const WorldFile& world, HGEOSYSTEM system, int32_t width, int32_t height,
                           MapCalibration* calibration, double* offPixels);
