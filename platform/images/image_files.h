// Images: a map image file decoded into a new 32-bit bitmap (platform/drawing/drawing.h).
//
// In this folder: image_files (decoding by QtGui's image readers, no display needed) and
// image_framing (telling the four formats apart and refusing a cut-off file before decoding).
#pragma once

#include "platform/win_types.h"

// A BMP, JPEG, GIF, PNG or TIFF file (a GeoTIFF among them), told by its content rather than
// its name; a BMP may store its rows from the top or the bottom. Null when the file cannot be
// read, is of another format, is cut short or damaged, or is too large to hold: everything its
// decoding holds at once counts against the bitmap memory beside the live bitmaps, and an
// image it cannot take is refused from its header. Transparent parts come out white.
HBITMAP SHLoadImageFile(LPCWSTR path);
// The same for BMP files only.
HBITMAP SHLoadDIBitmap(LPCWSTR path);
