// The module's side: its one exported symbol, the table of its operations. Everything else in
// the module is hidden, so that its calls stay inside it whatever the program exports.
#include <tiffio.h>

#include "platform/coordinates/coordinates_module.h"

namespace {

void QuietTiff() {
    TIFFSetWarningHandler(nullptr);
}

constexpr platform::CoordinatesModule kModule = {
    OpenCoordinateSystem, CoordinatesToDegrees, BoxToDegrees,
    DegreesToCoordinates, MissingGridName,      CloseCoordinateSystem,
    ReadGeoTiffReference, GeodesicInverse,      QuietTiff,
    OpenTiffPyramid,      CloseTiffPyramid,     TiffPyramidLevel,
    ReadTiffTile,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const platform::CoordinatesModule*
MovingMapCoordinatesModule() {
    return &kModule;
}
