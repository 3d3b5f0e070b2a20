// The one projection from latitude/longitude to map image pixels, through the calibration.
#pragma once

#include <cstdint>

struct ImagePixel {
    int32_t x;
    int32_t y;
};

// Given for a position that has no pixel (a calibration whose two points share a latitude or
// a longitude, or a result beyond 32 bits): left of and above every image, with room for
// callers to offset it by a mark's size without overflow.
constexpr int32_t kOffImagePixel = -0x40000000;

// Linear in each axis between the two reference points of appState.calibration, latitude to
// rows and longitude to columns, truncated toward zero. Callers holding floats widen them.
ImagePixel ProjectToPixel(double latitude, double longitude);

// The calibration's terms, taken once for many positions (a shapefile's vertices). Each pair
// holds the latitude (row) term, then the longitude (column) term.
using ProjectionPair = double __attribute__((vector_size(16)));
struct PixelProjection {
    ProjectionPair position1;  // lat1, lon1
    ProjectionPair span;       // lat2 - lat1, lon2 - lon1
    ProjectionPair pixels;     // y2 - y1, x2 - x1, exact in 64 bits
    ProjectionPair pixel1;     // y1, x1
    int32_t usable;            // 0 when the points share a latitude or a longitude
};

PixelProjection CalibrationProjection();

// ProjectToPixel through `p`: for each axis the same IEEE double steps in the same order (a
// subtraction, a division, a multiplication, an addition), both axes side by side, so that
// the pixel is exactly ProjectToPixel's.
inline ImagePixel ProjectWith(const PixelProjection& p, double latitude, double longitude) {
    if (p.usable == 0) return {kOffImagePixel, kOffImagePixel};
    const ProjectionPair position = {latitude, longitude};
    const ProjectionPair share = (position - p.position1) / p.span;
    const ProjectionPair scaled = share * p.pixels;
    const ProjectionPair value = scaled + p.pixel1;
    // Only a value whose truncation fits 32 bits may be converted; NaN fails both tests. Both
    // axes are tested at once, with one branch for the pair.
    const auto fits = (value > -2147483649.0) & (value < 2147483648.0);
    if ((fits[0] & fits[1]) == 0) return {kOffImagePixel, kOffImagePixel};
    return {static_cast<int32_t>(value[1]), static_cast<int32_t>(value[0])};
}
