// The autolog store as GPX 1.1: one track of one segment, a point per sample in store order,
// each with the store's latitude and longitude (texts that read back as the same floats) and, for a
// time that is a time of day, its <time> (dated as gpx_format.h says).
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Room for the GPX of a store of `count` samples, terminator included.
int32_t AutologGpxBudget(int32_t count);

// Writes the store's GPX into `text`, terminated, and returns its length; -1 when `capacity`
// is below AutologGpxBudget(logCount). A sample GPX cannot hold (a latitude beyond 90 or
// longitude beyond 180 degrees, from a foreign autolog file) is left out.
int32_t WriteAutologGpx(char* text, int32_t capacity);

// Reads GPX into the store: its track points, all tracks and segments in order; a file without
// them gives its route points, and one with neither its waypoints. The first 5000 fill the
// store and the rest are left out. Times of day come from the points' times, 0 without one.
// Refuses, with the store as it was, a file that ReadGpx refuses or that holds no point;
// otherwise the store is replaced and a box captioned "points read" over `owner` shows the count.
BOOL ReadAutologGpx(HWND owner, const char* bytes, int32_t length);
