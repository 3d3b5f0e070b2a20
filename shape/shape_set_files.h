// The three files of a shapefile set, each seen through a window that the readers move along
// it (shape/file_window.h).
#pragma once

#include "platform/platform.h"
#include "shape/file_window.h"

struct ShapeSetFiles {
    FileWindow shp;
    FileWindow shx;
    FileWindow dbf;
};

// Opens the main file at `path` and the index and attribute files named by replacing its last
// three characters with "shx" and "dbf" (roads.SHP pairs with roads.shx). FALSE, holding
// nothing, when a file cannot be opened, sized or mapped.
BOOL OpenShapeSetFiles(LPCWSTR path, ShapeSetFiles* files);

// Closes the three windows.
void CloseShapeSetFiles(ShapeSetFiles* files);
