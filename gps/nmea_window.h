// The NMEA output window (dialog 104, 107 in rovina2): each opening adds the sentence of the last
// poll and a blank to a text kept for the whole run, and shows that text until "OK" closes the
// window.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Below this many characters an opening still appends; at it the window says the buffer is
// full. One entry (at most 99 characters and the blank) may pass it, which nmeaLogText holds.
#if EDITION_ROVINA2
constexpr int32_t kNmeaLogLimit = 30000;
#else
constexpr int32_t kNmeaLogLimit = 3000;
#endif

BOOL NmeaWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
