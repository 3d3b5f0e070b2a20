// The autolog's sampling of placed fixes into the store of appState.
#pragma once

#include <cstdint>

// Slots of the store: samples 0 to 4999.
constexpr int32_t kLogSlots = 5000;

// Offered every fix that landed inside the map image, after the view has moved to it; takes
// the fix's single-precision degrees (north and east positive). Keeps every
// autologInterval-th placed fix, with the time of appState.fix, while autologOn is set. A fix
// that finds the store full restarts it at slot 0 and is itself neither kept nor counted.
void SampleFix(float latitude, float longitude);
