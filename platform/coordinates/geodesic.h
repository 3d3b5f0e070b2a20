// Distances and bearings on the WGS 84 ellipsoid, by PROJ's geodesic routines (Karney's
// algorithm, accurate to nanometres at any distance, antipodes included).
#pragma once

#include "platform/win_types.h"

// The shortest path on WGS 84 from (latitude1, longitude1) to (latitude2, longitude2), in
// degrees: its length in metres and its initial bearing at the first point, in degrees
// clockwise from north from -180 to 180. Equal points give 0 and 0.
void GeodesicInverse(double latitude1, double longitude1, double latitude2, double longitude2,
                     double* metres, double* bearing);
