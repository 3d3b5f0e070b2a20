// The coordinate systems, GeoTIFF tags and TIFF pyramids are a module of their own,
// libmovingmap-coordinates.so, linked with PROJ, libgeotiff and libtiff and all that they bring
// (curl, TLS, Kerberos, LDAP, SQLite, image codecs). The program opens it with dlopen when a map or
// a layer first needs it, so that a start pays for none of them. The module exports one symbol, the
// table of its operations; the program's side (coordinates_module.cpp) defines the operations of
// coordinate_systems.h, geotiff_tags.h, tiff_pyramid.h and geodesic.h as calls through it. Internal
// to platform/.
#pragma once

#include "platform/coordinates/coordinate_systems.h"
#include "platform/coordinates/geodesic.h"
#include "platform/coordinates/geotiff_tags.h"
#include "platform/coordinates/tiff_pyramid.h"

namespace platform {

struct CoordinatesModule {
    decltype(&OpenCoordinateSystem) openCoordinateSystem;
    decltype(&CoordinatesToDegrees) coordinatesToDegrees;
    decltype(&BoxToDegrees) boxToDegrees;
    decltype(&DegreesToCoordinates) degreesToCoordinates;
    decltype(&MissingGridName) missingGridName;
    decltype(&CloseCoordinateSystem) closeCoordinateSystem;
    decltype(&ReadGeoTiffReference) readGeoTiffReference;
    decltype(&GeodesicInverse) geodesicInverse;
    void (*quietTiffWarnings)();
    decltype(&OpenTiffPyramid) openTiffPyramid;
    decltype(&CloseTiffPyramid) closeTiffPyramid;
    decltype(&TiffPyramidLevel) tiffPyramidLevel;
    decltype(&ReadTiffTile) readTiffTile;
};

// The module's file, found through the program's run path (the build tree, or the installed
// lib/movingmap beside bin/), and its one symbol: a function returning the table.
constexpr char kCoordinatesModuleFile[] = "libmovingmap-coordinates.so";
constexpr char kCoordinatesModuleEntry[] = "MovingMapCoordinatesModule";
using CoordinatesModuleEntry = const CoordinatesModule* (*)();

// The module's table, the module opened on the first call; null when it cannot be opened (said
// once on stderr), and then every operation fails as one that PROJ cannot do.
const CoordinatesModule* LoadedCoordinatesModule();

// libtiff's warnings off, before Qt's TIFF reader (libtiff) decodes a map: it notes every
// GeoTIFF tag that it does not know on stderr. Opens the module, which holds libtiff.
void QuietTiffWarnings();

}  // namespace platform
