// Stamping the autolog's samples onto the map image.
#pragma once

// Consumes autologShowPending and draws every sample of the store into MapSurface as the
// green fix mark centred on its projected pixel: 2 x 2 with smallCursor set, else 6 x 6.
// Marks stay in the image until it is cleared or replaced. Called by the map view's paint
// while a map is loaded and a display is pending, after the marks are loaded.
void ShowLog();
