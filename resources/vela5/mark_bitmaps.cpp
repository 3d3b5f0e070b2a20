/*
 * Lists the marks under this edition's numbers; each width times height must match its shared
 * pixel array, 36 or 4 pixels.
 */
#include "resources/vela5/mark_bitmaps.h"

#include "resources/mark_pixels.h"
#include "resources/vela5/command_ids.h"

const BitmapResource markBitmaps[4] = {
    {IDB_LARGE_RED_MARK, 6, 6, mark_pixels::largeRed},
    {IDB_LARGE_GREEN_MARK, 6, 6, mark_pixels::largeGreen},
    {IDB_SMALL_GREEN_MARK, 2, 2, mark_pixels::smallGreen},
    {IDB_SMALL_RED_MARK, 2, 2, mark_pixels::smallRed},
};
