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
// holding floats widen them.
ImagePixel ProjectToPixel(double latitude, double longitude);

// The same pixel, TRUE only when it lies within kPixelLimit on both axes as computed: FALSE for
// a position without a pixel, an infinite coordinate, or one that the clamp would move. A
// vertex for which this fails is not joined to its neighbours.
BOOL ProjectToPixelWithin(double latitude, double longitude, ImagePixel* pixel);
