// Shape "load" after "Yes" in its confirmation dialog.
#pragma once

#include "platform/platform.h"

// The .shp file dialog over `owner` and the load of the set chosen.
BOOL OpenShapeFileDialog(HWND owner);
