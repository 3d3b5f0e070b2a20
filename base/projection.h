// The one projection from latitude/longitude to map image pixels, through the calibration.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

struct ImagePixel {
    int32_t x;
    int32_t y;
};

// Every pixel the projection gives lies within 2^30 of the origin on both axes: a result
// farther out is clamped to it, which leaves the headroom for a caller to offset a pixel by a
// mark's or a label's size (and lines to take differences) without overflow.
constexpr int32_t kPixelLimit = 0x40000000;
// Given for a position that has no pixel (a calibration whose two points share a latitude or
// a longitude, or a coordinate that is not a number): left of and above every image.
constexpr int32_t kOffImagePixel = -kPixelLimit;

// Linear in each axis between the two reference points of appState.calibration, latitude to
// rows and longitude to columns, truncated toward zero and clamped to kPixelLimit. Callers
// holding floats widen them. On a tiled map the pixel is the floor instead: its window moves by
// whole blocks and its layers are drawn onto parts of it, and only a floor moves a position's
// pixel by exactly the whole pixels a part or a window is offset, left of and above it too.
ImagePixel ProjectToPixel(double latitude, double longitude);

// The same pixel, TRUE only when it lies within kPixelLimit on both axes as computed: FALSE for
// a position without a pixel, an infinite coordinate, or one that the clamp would move. A
// vertex for which this fails is not joined to its neighbours.
BOOL ProjectToPixelWithin(double latitude, double longitude, ImagePixel* pixel);

// The calibration's terms, taken once for many positions (a shapefile's vertices). Each pair
// holds the latitude (row) term, then the longitude (column) term.
using ProjectionPair = double __attribute__((vector_size(16)));
struct PixelProjection {
    ProjectionPair position1;  // lat1, lon1
    ProjectionPair span;       // lat2 - lat1, lon2 - lon1
    ProjectionPair pixels;     // y2 - y1, x2 - x1, exact in 64 bits
    ProjectionPair pixel1;     // y1, x1
    int32_t usable;            // 0 when the points share a latitude or a longitude
    int32_t floorPixels;       // 1 on a tiled map
};

PixelProjection CalibrationProjection();

// ProjectToPixelWithin through `p`: for each axis the same IEEE double steps in the same
// order (a subtraction, a division, a multiplication, an addition), both axes side by side,
// so that the pixel and the answer are exactly ProjectToPixelWithin's.
inline BOOL ProjectWithin(const PixelProjection& p, double latitude, double longitude,
                          ImagePixel* pixel) {
    if (p.usable == 0) return FALSE;
    const ProjectionPair position = {latitude, longitude};
    const ProjectionPair share = (position - p.position1) / p.span;
    const ProjectionPair scaled = share * p.pixels;
    ProjectionPair value = scaled + p.pixel1;
    if (p.floorPixels != 0)
        value = ProjectionPair{__builtin_floor(value[0]), __builtin_floor(value[1])};
    // Short of the next integer past the limit on either side truncates within it; NaN fails
    // both tests. Both axes are tested at once, with one branch for the pair.
    constexpr double kLimit = kPixelLimit;
    const auto within = (value < kLimit + 1.0) & (value > -kLimit - 1.0);
    if ((within[0] & within[1]) == 0) return FALSE;
    *pixel = {static_cast<int32_t>(value[1]), static_cast<int32_t>(value[0])};
    return TRUE;
}
