// Where a decoded fix enters the map.
#pragma once

// Takes a fix in signed degrees (north and east positive). A fix whose pixel lies on the map
// image becomes the view centre and goes to the autolog; every fix, on the image or not, then
// goes to the track recorder.
void PlaceFix(float latitude, float longitude);
