#include "logs/autolog_display.h"

#include <algorithm>

#include "base/app_state.h"
#include "base/projection.h"
#include "logs/autolog_sampling.h"

void ShowLog() {
    appState.autologShowPending = 0;
    const bool small = appState.smallCursor != 0;
    HDC mark = small ? appState.cursorMarks.smallGreenMark : appState.cursorMarks.largeGreenMark;
    const int half = small ? 1 : 3;
    // Far beyond any image: no mark there can touch a pixel, and the offsets below cannot
    // overflow. The projection's "no pixel" answer lies out here too.
    constexpr int32_t kReach = 0x40000000;
    const int32_t count = std::clamp(appState.logCount, 0, kLogSlots);
    for (int32_t m = 0; m < count; ++m) {
        ImagePixel pixel = ProjectToPixel(static_cast<double>(appState.logLatitude[m]),
                                          static_cast<double>(appState.logLongitude[m]));
        if (pixel.x <= -kReach || pixel.x >= kReach || pixel.y <= -kReach || pixel.y >= kReach) {
            continue;
        }
        StretchBlt(appState.mapSurfaceDc, pixel.x - half, pixel.y - half, 2 * half, 2 * half, mark,
                   0, 0, 2 * half, 2 * half, SRCCOPY);
    }
}
