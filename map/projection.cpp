#include "map/projection.h"

#include "app/app_state.h"

namespace {

// One axis: the position's share of the way from point 1 to point 2, applied to the pixels.
// Each step stands alone so that no compiler fuses the multiply and add: every caller must
// land on the same pixel for the same position.
bool ProjectAxis(double position, double position1, double position2, int32_t pixel1,
                 int32_t pixel2, int32_t& pixel) {
    double span = position2 - position1;
    if (span == 0.0) return false;
    double share = (position - position1) / span;
    // The pixel span is exact in 64 bits, where 32 could overflow for extreme pixels.
    double pixels = static_cast<double>(static_cast<int64_t>(pixel2) - pixel1);
    double scaled = share * pixels;
    double value = scaled + static_cast<double>(pixel1);
    // Only a value whose truncation fits 32 bits may be converted; NaN fails both tests.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
    pixel = static_cast<int32_t>(value);
    return true;
}

}  // namespace

ImagePixel ProjectToPixel(double latitude, double longitude) {
    const MapCalibration& c = appState.calibration;
    ImagePixel pixel{};
    if (!ProjectAxis(latitude, c.lat1, c.lat2, c.y1, c.y2, pixel.y) ||
        !ProjectAxis(longitude, c.lon1, c.lon2, c.x1, c.x2, pixel.x)) {
        return {kOffImagePixel, kOffImagePixel};
    }
    return pixel;
}
