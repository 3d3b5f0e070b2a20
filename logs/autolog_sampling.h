// The autolog's sampling of placed fixes.
#pragma once

// Offered every fix that landed inside the map image, after the view has moved to it; takes
// the fix's single-precision degrees (north and east positive).
void SampleFix(float latitude, float longitude);
