// The style pen: the user's pen width and colour from the Shape menu, made once per load.
#pragma once

#include "platform/platform.h"

// The user pen colour scaled by penIntensity: each component times 1 / penIntensity in single
// precision, truncated and kept to its low 8 bits ("dim" turns 255 into 170).
COLORREF StylePenColour();

// Makes a solid pen of penSize and StylePenColour and selects it into MapSurface. A pen that
// cannot be made leaves the selected pen in use.
void MakeStylePen();
