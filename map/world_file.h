// The world file GIS tools write beside a map image (.wld, .pgw, .jgw, .tfw, ...): six
// numbers, one a line,
//   0.0015625         a: x per column (the pixel width)
//   0                 d: y per column (rotation)
//   0                 b: x per row (rotation)
//   -0.0020833333     e: y per row (the pixel height, negative: rows grow southwards)
//   80.00078125       c: x of the centre of the upper-left pixel
//   13.0989583333     f: y of the centre of the upper-left pixel
// so that the centre of pixel (column, row) lies at x = a·column + b·row + c,
// y = d·column + e·row + f.
#pragma once

#include "platform/platform.h"

struct WorldFile {
    double a, d, b, e, c, f;
};

// TRUE when `text` (ended by its first NUL) is a world file: six lines each holding one
// finite number and nothing else but blanks, blank lines after the sixth, and no comma
// anywhere (a .ndx file always has commas). Numbers use "." whatever the locale.
BOOL ParseWorldFileText(const char* text, WorldFile* world);

// TRUE when `path` is named as GIS tools name world files: ".wld", or the image's extension
// shortened to its first and last letter or kept whole, followed by "w" (.pgw, .pngw, .jgw,
// .jpegw, .tfw, .tifw, ...), in any case.
BOOL IsWorldFileName(LPCWSTR path);
