// Where a decoded fix enters the map.
#pragma once

// Takes a fix in signed degrees (north and east positive).
void PlaceFix(float latitude, float longitude);
