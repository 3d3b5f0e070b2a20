#include "platform/coordinates/geodesic.h"

#include <geodesic.h>

namespace {

const geod_geodesic& Wgs84() {
    static const geod_geodesic ellipsoid = [] {
        geod_geodesic g;
        geod_init(&g, 6378137.0, 1.0 / 298.257223563);
        return g;
    }();
    return ellipsoid;
}

}  // namespace

void GeodesicInverse(double latitude1, double longitude1, double latitude2, double longitude2,
                     double* metres, double* bearing) {
    double finalBearing = 0.0;
    geod_inverse(&Wgs84(), latitude1, longitude1, latitude2, longitude2, metres, bearing,
                 &finalBearing);
    // The routine gives coincident points a bearing of 180; there is no way to go.
    if (*metres == 0.0) *bearing = 0.0;
}
