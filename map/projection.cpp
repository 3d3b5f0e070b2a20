#include "map/projection.h"

#include "app/app_state.h"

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
    return p;
}

ImagePixel ProjectToPixel(double latitude, double longitude) {
    return ProjectWith(CalibrationProjection(), latitude, longitude);
}
