// Coordinate systems of maps and layers, turned into the degrees the GPS gives (WGS 84
// longitude and latitude), by PROJ.
#pragma once

#include "platform/win_types.h"

struct CoordinateSystemObject;
using HGEOSYSTEM = CoordinateSystemObject*;

// What an opened system's coordinates are.
constexpr int32_t GEOSYSTEM_DEGREES = 1;    // longitude and latitude in degrees
constexpr int32_t GEOSYSTEM_PROJECTED = 2;  // anything else (metres, feet, grads), turned

// Opens the system that `text` names: the WKT of a .prj file (ESRI's or OGC's), "EPSG:n", or
// a PROJ string. Null when PROJ cannot read it or has no way from it to WGS 84 degrees;
// otherwise `kind` is set.
HGEOSYSTEM OpenCoordinateSystem(const char* text, int32_t* kind);

// A point in the system's own axes, east then north (x then y, as a world file and a
// shapefile hold them), in WGS 84 degrees. FALSE when PROJ cannot place it.
BOOL CoordinatesToDegrees(HGEOSYSTEM system, double x, double y, double* longitude,
                          double* latitude);

// WGS 84 degrees (longitude, latitude) to the system's own axes, east then north, `count`
// points at once. FALSE when any point cannot be placed; those are HUGE_VAL in `xs` and `ys`.
BOOL DegreesToCoordinates(HGEOSYSTEM system, int32_t count, const double* longitudes,
                          const double* latitudes, double* xs, double* ys);

// The smallest box in degrees that holds the system's box from (xMin, yMin) to (xMax, yMax),
// its edges followed point by point (a straight edge in metres is curved in degrees). FALSE
// when PROJ cannot place it.
BOOL BoxToDegrees(HGEOSYSTEM system, double xMin, double yMin, double xMax, double yMax,
                  double* longitudeMin, double* latitudeMin, double* longitudeMax,
                  double* latitudeMax);

// After a point could not be placed: the name of a grid, not installed, that the system's way
// to degrees needs, as its definition names it ("conus", "ntv2_0.gsb"), cut to fit `capacity`.
// FALSE, `name` empty, when no grid is to blame. PROJ never downloads one: a system that
// needs a grid that is not installed places no point at all.
BOOL MissingGridName(HGEOSYSTEM system, char* name, DWORD capacity);

void CloseCoordinateSystem(HGEOSYSTEM system);
