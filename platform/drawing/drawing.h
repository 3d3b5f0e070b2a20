// Drawing: bitmaps, drawing contexts and blits, what the map view draws with; pens, lines,
// rectangles and text are in shape_drawing.h.
//
// Pixels are 32-bit 0xAARRGGBB in memory, row by row from the top, or 8-bit palette indexes in
// bitmaps made so; a COLORREF gives the same colour as red + 256 * green + 65536 * blue.
//
// In this folder: drawing_objects (the objects behind the handles), screen_surface (the
// screen the windows paint on, its size, telling the front end it changed), device_contexts,
// bitmaps, blits, shading, pens, lines, rectangles, text_drawing with default_font, and the
// surfaces and fixed palette every one of them writes through (raster.h, palette.h).
#pragma once

#include "platform/win_types.h"

using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
           (static_cast<COLORREF>(blue) << 16);
}

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;  // always null: bitmap pixels are not addressable by the program
};

// Raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// A memory context compatible with `reference` (null: with the screen), holding a 1x1 bitmap
// until another is selected.
HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);
// Selects a bitmap into a memory context and returns the one it held, or null when the
// context is not a memory context or the bitmap is selected into another context. A pen goes
// into any context (the screen's too) and the pen it held comes back.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
constexpr UINT OBJ_BITMAP = 7;
// The bitmap selected into a memory context, for OBJ_BITMAP; null for another kind of object
// or a context that is no memory context.
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// Fills a BITMAP record for a bitmap; returns the bytes written, sizeof(BITMAP) for a null
// buffer, 0 on failure.
int GetObjectW(HGDIOBJ object, int size, void* buffer);
// Fails for a bitmap that is still selected into a context.
BOOL DeleteObject(HGDIOBJ object);
// A new bitmap with the pixels of the module's bitmap resource.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// A new bitmap of 8 bits per pixel (indexes into the one fixed palette, which holds every colour
// the program draws exactly) or 32. `bits`, when given, holds the rows from the top: palette
// indexes with rows padded to an even byte count, or 0x00RRGGBB words. Without bits a bitmap
// starts black. Null for other depths, planes other than 1, an empty size, or a size that the
// bitmap memory (512 MiB for all live bitmaps together) cannot take.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
// The colour of a pixel; CLR_INVALID outside the surface or for a context that is not live.
COLORREF GetPixel(HDC dc, int x, int y);

// TRUE when the top-left width x height pixels of two 32-bit surfaces have the same colours;
// FALSE when they differ, or for a surface that is not live, of palette indexes or smaller.
BOOL SamePixels(HDC first, HDC second, int width, int height);

// SRCCOPY and NOTSRCCOPY copy from the source; WHITENESS and BLACKNESS fill and need none.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);
// Copies `count` pixels of `source` onto row `y` of `dest` from column `x`, the i-th from
// (sourceXs[i], sourceYs[i]): a copy by any mapping, nearest neighbour. A pixel whose source
// or destination lies outside its surface is left as it is. FALSE for surfaces of palette
// indexes or contexts that are not live.
BOOL GatherPixels(HDC dest, int x, int y, int count, HDC source, const int32_t* sourceXs,
                  const int32_t* sourceYs);
// Recolours a rectangle of a 32-bit surface by each pixel's luminance: black becomes `dark`,
// white `light`, the greys between them in proportion. Clipped to the surface; FALSE for an
// 8-bit surface or a context that is not live.
BOOL ShadeRect(HDC dc, int x, int y, int width, int height, COLORREF light, COLORREF dark);
// Scales the source rectangle onto the destination rectangle by nearest neighbour. Destination
// pixels whose source pixel lies outside the source surface keep what they had; empty or
// negative sizes draw nothing; drawing is clipped to the destination.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);
