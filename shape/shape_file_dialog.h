// Shape "load" after "Yes" in its confirmation dialog.
#pragma once

#include "platform/platform.h"

// The .shp file dialog over `owner`, offering shapePath, and the load of the set chosen. FALSE,
// after "can't find shape files" or "can't read shape files", when no set was loaded whole.
BOOL OpenShapeFileDialog(HWND owner);
