// Map images: an image file decoded into a new 32-bit bitmap (platform/drawing/drawing.h).
#pragma once

#include "platform/win_types.h"

// A BMP, JPEG, GIF or PNG file, told by its content rather than its name. Null when the file
// cannot be read, is of another format, is cut short or damaged, or is too large to hold.
// Transparent parts come out white.
HBITMAP SHLoadImageFile(LPCWSTR path);
// The same for BMP files only.
HBITMAP SHLoadDIBitmap(LPCWSTR path);
