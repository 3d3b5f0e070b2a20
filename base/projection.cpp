#include "base/projection.h"

#include <cmath>

#include "base/app_state.h"

namespace {

enum AxisResult { kAxisWithin, kAxisClamped, kAxisNoPixel };

// One axis: the position's share of the way from point 1 to point 2, applied to the pixels.
// Each step stands alone so that no compiler fuses the multiply and add: every caller must
// land on the same pixel for the same position.
AxisResult ProjectAxis(double position, double position1, double position2, int32_t pixel1,
                       int32_t pixel2, bool floorPixels, int32_t& pixel) {
    double span = position2 - position1;
    if (span == 0.0) return kAxisNoPixel;
    double share = (position - position1) / span;
    // The pixel span is exact in 64 bits, where 32 could overflow for extreme pixels.
    double pixels = static_cast<double>(static_cast<int64_t>(pixel2) - pixel1);
    double scaled = share * pixels;
    double value = scaled + static_cast<double>(pixel1);
    if (value != value) return kAxisNoPixel;  // NaN
    if (floorPixels) value = std::floor(value);
    // Truncation toward zero keeps everything short of the next integer on this side.
    constexpr double kLimit = kPixelLimit;
    if (value >= kLimit + 1.0 || value <= -kLimit - 1.0) {
        pixel = value > 0 ? kPixelLimit : -kPixelLimit;
        return kAxisClamped;
    }
    pixel = static_cast<int32_t>(value);
    return kAxisWithin;
}

// Both axes; the worse of their results.
AxisResult Project(double latitude, double longitude, ImagePixel& pixel) {
    const MapCalibration& c = appState.calibration;
    const bool floorPixels = appState.tiledMap.source != nullptr;
    const AxisResult y = ProjectAxis(latitude, c.lat1, c.lat2, c.y1, c.y2, floorPixels, pixel.y);
    const AxisResult x = ProjectAxis(longitude, c.lon1, c.lon2, c.x1, c.x2, floorPixels, pixel.x);
    return x > y ? x : y;
}

}  // namespace

ImagePixel ProjectToPixel(double latitude, double longitude) {
    ImagePixel pixel{};
    if (Project(latitude, longitude, pixel) == kAxisNoPixel) {
        return {kOffImagePixel, kOffImagePixel};
    }
    return pixel;
}

BOOL ProjectToPixelWithin(double latitude, double longitude, ImagePixel* pixel) {
    *pixel = {};
    return ProjectWithin(CalibrationProjection(), latitude, longitude, pixel);
}

PixelProjection CalibrationProjection() {
    const MapCalibration& c = appState.calibration;
    PixelProjection p{};
    p.position1 = ProjectionPair{c.lat1, c.lon1};
    p.span = ProjectionPair{c.lat2 - c.lat1, c.lon2 - c.lon1};
    // The pixel spans are exact in 64 bits, where 32 could overflow for extreme pixels.
    p.pixels = ProjectionPair{static_cast<double>(static_cast<int64_t>(c.y2) - c.y1),
                              static_cast<double>(static_cast<int64_t>(c.x2) - c.x1)};
    p.pixel1 = ProjectionPair{static_cast<double>(c.y1), static_cast<double>(c.x1)};
    // A zero span would divide by zero; such a calibration gives no pixel for any position.
    p.usable = p.span[0] != 0.0 && p.span[1] != 0.0 ? 1 : 0;
    p.floorPixels = appState.tiledMap.source != nullptr ? 1 : 0;
    return p;
}
