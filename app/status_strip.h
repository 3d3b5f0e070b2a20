// The status strip over the map view: speed, heading, altitude, UTC time, satellites, fix
// quality and a scale bar, drawn after the track stamp so that it never goes into the map.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Turns the strip on at start-up: the window's default; the script front end leaves it off.
void ShowStatusStrip();

// The strip's commands: on and off, and the units.
void ToggleStatusStrip(HWND window);
void SetStatusUnits(HWND window, int32_t units);

// Draws the strip along the bottom of the screen when it is on, and keeps the rows it took
// in appState.statusStripTop (0 for none) to the screen's bottom.
void DrawStatusStrip(HDC screen);

// Metres a screen pixel spans across the view at the view centre's latitude, from the
// calibration and the zoom; 0 without a usable calibration.
double MetresPerScreenPixel();

// The scale bar for `metresPerPixel`: the longest round length (1, 2 or 5 times a power of
// ten of the units' small or large unit) no longer than `mostPixels`; its pixels and label.
struct ScaleBar {
    int32_t pixels;
    WCHAR label[24];
};
BOOL ChooseScaleBar(double metresPerPixel, int32_t mostPixels, int32_t units, ScaleBar* bar);

// The texts of the strip at tick `now`, each with whether it is current; stale values keep
// their text and are drawn as stale.
struct StripItem {
    WCHAR text[32];
    int32_t current;
};
constexpr int32_t kStripItems = 6;  // speed, heading, altitude, time, satellites, fix
void FormatStripItems(uint64_t now, int32_t units, StripItem (&items)[kStripItems]);
