// The view paint: the map around the view centre under a fixed cursor.
#pragma once

#include "platform/platform.h"

void PaintMapView(HWND window);
