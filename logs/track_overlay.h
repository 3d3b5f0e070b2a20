// A track file shown over the map view (Tools > Track > show): its track points as a line
// drawn on the screen at every paint, after the map is copied there and after any stamping,
// so that the map itself never holds it.
#pragma once

#include "platform/platform.h"

// The file dialog for a GPX file, then its track points become the shown track; a file that
// cannot be read says "can't read track file" and the shown track stays as it was.
void ChooseTrackToShow(HWND owner);
void HideShownTrack(HWND window);

// Draws the shown track over the view whose upper-left image pixel is (srcLeft, srcTop); TRUE
// when there was one to draw.
BOOL DrawShownTrack(HDC screen, int32_t srcLeft, int32_t srcTop);
