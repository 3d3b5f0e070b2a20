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
// TRUE when the header of the image file at `path` claims more pixels than a map image can
// ever have: more than 2^24 on a side or 2^28 in all, or so many that decoding them would take
// the whole bitmap memory; `width` and `height` are then the claimed size. Only the header is
// read. FALSE for every other file.
BOOL ImageFileAboveBudget(LPCWSTR path, int32_t* width, int32_t* height);
// The megapixels of the largest 32-bit image the bitmap memory holds while it is decoded.
int32_t ImageBudgetMegapixels();
