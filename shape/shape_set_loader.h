// One shapefile load: the set read, checked and drawn onto MapSurface as one more layer.
#pragma once

#include "platform/platform.h"

// Reads the set whose main file is `path`, makes a generated surface from its box when no map
// is loaded, and draws every record with its attributes, then saves the backup image. FALSE
// when the set cannot be read or is refused, after the message of the fault (owned by
// `owner`); what was drawn before the fault stays.
BOOL LoadShapeSet(HWND owner, LPCWSTR path);
