#include "map/fix_placement.h"

// Fixes are handed to the map here; the projection onto the image comes with the calibration.
void PlaceFix(float, float) {}
