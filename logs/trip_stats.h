// The autolog's trip statistics ("info"): distance travelled along the samples, straight
// distance from the latest sample back to the first, and the bearing of the first from the
// latest. Each is a geodesic on the WGS 84 ellipsoid: its length, and its initial bearing.
#pragma once

#include "platform/platform.h"

// A sample whose longitude and latitude are both this close to 0 is empty: the zeros an erase,
// a short file or unfilled slots leave. Empty samples are never measured.
constexpr double kEmptySampleThreshold = 0.000001;

struct TripStats {
    double travelled;  // km, along consecutive non-empty samples
    double distance;   // km, latest sample to the first
    double bearing;    // initial bearing from the latest sample to the first, degrees clockwise
                       // from north, 0 to 360
};

// Of slots 0 to logCount - 1 of appState's store. A pair with an empty sample adds nothing; an
// empty first or latest sample, or no sample, gives distance and bearing 0.
TripStats MeasureTrip();

// Shows the statistics of the moment in a message box captioned "Distance to Start:".
void ShowTripStats(HWND window);
