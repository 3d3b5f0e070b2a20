/*
 * Derives two calibration points, the image's lower-left and upper-right corners, from a world
 * file's terms. Terms in degrees give them directly. For a projected system, five sample points
 * are converted to degrees, FitLine fits one line per axis, and the largest miss is held against
 * kMostPixelsOff before the lines are solved for the image's edges.
 */
#include "map/world_calibration.h"

#include <cmath>

namespace {

constexpr int32_t kSamples = 5;

// Least-squares line value ≈ slope · input + offset; false when the inputs do not vary.
bool FitLine(const double (&input)[kSamples], const double (&value)[kSamples], double* slope,
             double* offset) {
    double meanIn = 0, meanValue = 0;
    for (int32_t i = 0; i < kSamples; ++i) {
        meanIn += input[i] / kSamples;
        meanValue += value[i] / kSamples;
    }
    double covariance = 0, variance = 0;
    for (int32_t i = 0; i < kSamples; ++i) {
        covariance += (input[i] - meanIn) * (value[i] - meanValue);
        variance += (input[i] - meanIn) * (input[i] - meanIn);
    }
    // A zero covariance would give a zero slope, by which CalibrateFromWorld later divides. The
    // negated test on the variance also catches NaN.
    if (!(variance > 0) || !(covariance != 0)) return false;
    *slope = covariance / variance;
    *offset = meanValue - *slope * meanIn;
    return std::isfinite(*slope) && std::isfinite(*offset);
}

// NaN fails both comparisons and so counts as out of range. Longitudes up to 360 let maps numbered
// from 0 to 360 pass.
bool InDegreeRange(double longitude, double latitude) {
    return std::fabs(latitude) <= 90 && std::fabs(longitude) <= 360;
}

}  // namespace

int32_t CalibrateFromWorld(const WorldFile& world, HGEOSYSTEM system, int32_t width, int32_t height,
                           MapCalibration* calibration, double* offPixels) {
    *offPixels = 0;
    // The projection treats each axis alone, so it has no place for the rotation terms b and d.
    if (world.b != 0 || world.d != 0 || world.a == 0 || world.e == 0 || width <= 0 || height <= 0) {
        return kWorldRefused;
    }
    // The world file names pixel centres; the projection's pixel k spans [k, k + 1).
    const double left = world.c - world.a / 2;
    // With e negative this moves half a pixel up, to the image's edge. For a = 0.0015625 and c =
    // 80.00078125, left is 80, and an image 640 pixels wide ends at right = 81.
    const double top = world.f - world.e / 2;
    const double right = left + width * world.a;
    const double bottom = top + height * world.e;

    MapCalibration result{};
    result.x1 = 0;
    // Rows grow downwards, so the lower-left point has row `height` and pairs with `bottom` below.
    result.y1 = height;
    result.x2 = width;
    result.y2 = 0;
    if (system == nullptr) {
        if (!InDegreeRange(left, top) || !InDegreeRange(right, bottom)) return kWorldRefused;
        result.lon1 = left;
        result.lat1 = bottom;
        result.lon2 = right;
        result.lat2 = top;
        *calibration = result;
        return kWorldCalibrated;
    }

    // The corners and the centre in pixels, and where PROJ puts them in degrees.
    const double column[kSamples] = {0, double(width), 0, double(width), width / 2.0};
    const double row[kSamples] = {0, 0, double(height), double(height), height / 2.0};
    double longitude[kSamples], latitude[kSamples];
    for (int32_t i = 0; i < kSamples; ++i) {
        if (!CoordinatesToDegrees(system, left + column[i] * world.a, top + row[i] * world.e,
                                  &longitude[i], &latitude[i]) ||
            !InDegreeRange(longitude[i], latitude[i])) {
            return kWorldRefused;
        }
    }
    double xSlope = 0, xOffset = 0, ySlope = 0, yOffset = 0;
    // Degrees are the input and pixels the value, the direction in which ProjectToPixel works, so
    // the misses below come out in pixels.
    if (!FitLine(longitude, column, &xSlope, &xOffset) ||
        !FitLine(latitude, row, &ySlope, &yOffset)) {
        return kWorldRefused;
    }
    double off = 0;
    for (int32_t i = 0; i < kSamples; ++i) {
        // Both axes count together: a point 0.3 columns and 0.4 rows out is 0.5 pixels off.
        off = std::fmax(off, std::hypot(xSlope * longitude[i] + xOffset - column[i],
                                        ySlope * latitude[i] + yOffset - row[i]));
    }
    *offPixels = off;
    if (off > kMostPixelsOff) return kWorldTooFar;
    // Solves column = xSlope · longitude + xOffset for the two edges. A slope of 640 and an offset
    // of -51200 give lon1 = 80 and, for a width of 640, lon2 = 81.
    result.lon1 = (0 - xOffset) / xSlope;
    result.lon2 = (width - xOffset) / xSlope;
    result.lat1 = (height - yOffset) / ySlope;
    result.lat2 = (0 - yOffset) / ySlope;
    *calibration = result;
    return kWorldCalibrated;
}
