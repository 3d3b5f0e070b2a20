// The screen surface: the pixels the program paints its windows on, at the screen size the
// front end set. Internal to platform/.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/drawing/drawing_objects.h"

namespace platform {

struct ScreenSurface {
    int width = 240;
    int height = 320;
    std::vector<uint32_t> pixels;
    DrawingContext dc;
    bool drawn = false;  // drawn on since the front end last heard of it
};

ScreenSurface& TheScreen();

// Makes the screen surface match the screen size, white where new.
void PrepareScreen();
// Tells the front end that the screen changed, if anything drew on it since the last time.
void NotifyScreenDrawn();

}  // namespace platform
