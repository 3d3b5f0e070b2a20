// The files of a shapefile set: the three the readers walk, each seen through a window that
// moves along it (shape/file_window.h), and the .prj text when there is one.
#pragma once

#include "platform/platform.h"
#include "shape/file_window.h"

struct ShapeSetFiles {
    FileWindow shp;
    FileWindow shx;
    FileWindow dbf;
    char* prjText;          // the .prj beside the set, NUL-terminated; null when there is none
    int32_t prjUnreadable;  // 1: a .prj is there but cannot be read (ReadPrjFile)
};

// Opens the main file at `path` and the index and attribute files named by replacing its last
// three characters with "shx" and "dbf" (roads.SHP pairs with roads.shx). FALSE, holding
// nothing, when a file cannot be opened or sized, or is larger than the walk's 32-bit
// positions reach. The .prj file, named the same way, is read too when it is there.
BOOL OpenShapeSetFiles(LPCWSTR path, ShapeSetFiles* files);

// Closes the three windows and frees the .prj text.
void CloseShapeSetFiles(ShapeSetFiles* files);
