// Reading the three files of a shapefile set whole, for the readers to parse in place.
#pragma once

#include "platform/platform.h"
#include "shape/byte_view.h"

struct ShapeSetFiles {
    BYTE* shpBuffer;  // each holds its whole file and a zero byte after it
    BYTE* shxBuffer;
    BYTE* dbfBuffer;
    ByteView shp;  // the bytes read, without the zero byte
    ByteView shx;
    ByteView dbf;
    char* prjText;  // the .prj beside the set, NUL-terminated; null when there is none
};

// Reads the main file at `path` and the index and attribute files named by replacing its last
// three characters with "shx" and "dbf" (roads.SHP pairs with roads.shx). FALSE, holding
// nothing, when a file cannot be opened, sized, given a buffer or read. The .prj file, named
// the same way, is read too when it is there.
BOOL ReadShapeSetFiles(LPCWSTR path, ShapeSetFiles* files);

// Frees the buffers; the views are emptied.
void ReleaseShapeSetFiles(ShapeSetFiles* files);
