// The mark bitmaps: the cursor at the screen centre and the logged points on the map.
#pragma once

#include "platform/resources/resources.h"

extern const BitmapResource markBitmaps[4];
