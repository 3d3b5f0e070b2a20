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
