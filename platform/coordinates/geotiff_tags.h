// The georeference a GeoTIFF carries in its tags, read by libgeotiff.
#pragma once

#include "platform/win_types.h"

struct GeoTiffReference {
    // As a world file holds them: x = a·column + b·row + c, y = d·column + e·row + f, where
    // (column, row) names a pixel and (c, f) is the centre of the upper-left one.
    double a, d, b, e, c, f;
    // The image's coordinate system as OpenCoordinateSystem reads it ("EPSG:32618", or a PROJ
    // string for a system the file defines itself); empty when the file names none.
    char system[512];
};

// The georeference of the file open on `file` (a handle of CreateFileW, read from its start and
// left open), so that the tags come from the file that was checked and opened, whatever its
// name names meanwhile. FALSE when the file is no TIFF, has no tie point, pixel scale or
// transformation matrix, or its keys say that its model is projected (or geocentric) and name
// no system that can be told (a code no register holds): its numbers are no degrees.
BOOL ReadGeoTiffReference(HANDLE file, GeoTiffReference* reference);
