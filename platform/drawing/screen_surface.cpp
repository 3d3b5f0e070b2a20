// The screen surface, its size and what the front end reads of it.
#include "platform/drawing/screen_surface.h"

#include <algorithm>

#include "platform/installed_front_end.h"
#include "platform/windows/windowing.h"

namespace platform {

// Holds the one screen surface, built on first use, and keeps its pixels and context in step with
// the size that was set. Drawing raises a flag on it, and any amount of drawing between two
// notices reaches the front end as a single call.
ScreenSurface& TheScreen() {
    static ScreenSurface screen;
    return screen;
}

void PrepareScreen() {
    ScreenSurface& s = TheScreen();
    size_t size = static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
    if (s.pixels.size() != size) s.pixels.assign(size, 0xFFFFFFFFu);
    // The context points at the vector itself, not at its data, so it stays valid when assign
    // reallocates.
    s.dc = {&s.pixels, s.width, s.height};
}

void NotifyScreenDrawn() {
    ScreenSurface& s = TheScreen();
    if (!s.drawn) return;
    // Cleared before the call, so that drawing done inside ScreenUpdated raises it again.
    s.drawn = false;
    if (FrontEnd* frontEnd = InstalledFrontEnd()) frontEnd->ScreenUpdated();
}

void SetScreenSize(int width, int height) {
    TheScreen().width = std::max(1, width);
    TheScreen().height = std::max(1, height);
    PrepareScreen();
}

ScreenImage Screen() {
    PrepareScreen();
    return {TheScreen().width, TheScreen().height, &TheScreen().pixels};
}

}  // namespace platform

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return platform::TheScreen().width;
        case SM_CYSCREEN:
            return platform::TheScreen().height;
        default:
            return 0;
    }
}
