// Pens, lines, rectangles and text: what the shapefile layers are drawn with.
//
// A width-1 pen draws a line as the device draws thin lines: a run of single pixels, one per
// step along the longer axis (the other coordinate rounded half up), from the first point up to
// but not including the last, so joined segments share no pixel and a line to its own start
// draws nothing. A wider pen stamps its round footprint on every pixel of that run, both ends
// included, which gives round ends and joins: the pixels (dx, dy) around the centre with
// (2dx + o)^2 + (2dy + o)^2 <= width^2, where o is 0 for an odd width and 1 for an even one.
// A horizontal line of width w therefore covers w rows: w/2 above the point and (w-1)/2 below,
// and a line to its own start is a dot of that footprint. Widths below 1 draw as 1, above 1024
// as 1024.
//
// A context starts with the stock pen (solid, black, width 1), black text, and OPAQUE mode over
// a white background.
#pragma once

#include "platform/drawing/drawing.h"
#include "platform/win_types.h"

using HPEN = GdiObject*;
using HFONT = GdiObject*;

constexpr int PS_SOLID = 0;

// A solid pen; null for any other style.
HPEN CreatePen(int style, int width, COLORREF colour);

// Draws the count - 1 segments between consecutive points with the selected pen. FALSE for
// fewer than two points or a context that is not live.
BOOL Polyline(HDC dc, const POINT* points, int count);

// The outline with the selected pen along the pixels of the edge, from (left, top) to
// (right - 1, bottom - 1), and the inside white. Swapped corners are put in order; an empty
// rectangle draws nothing.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Each returns the previous value; 0 (modes) or CLR_INVALID (colours) on failure.
int SetBkMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);

// Formats: the text starts at the rectangle's top left, lines break at CR, LF and CR LF, no
// word wrap, and it is clipped to the rectangle; "&x" draws x underlined and "&&" draws "&".
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_SINGLELINE = 0x0020;  // CR and LF are drawn as characters
constexpr UINT DT_CALCRECT = 0x0400;    // nothing drawn: the rectangle's right and bottom are
                                        // set to the text's extent
constexpr UINT DT_NOCLIP = 0x0100;      // clipped to the surface only
constexpr UINT DT_NOPREFIX = 0x0800;    // '&' is an ordinary character

// The font DrawTextW uses in a context it is selected into: DejaVu Sans with |lfHeight| pixels
// to the em (its bold face from FW_BOLD on); the other fields are not read. Null for a height
// of 0. DeleteObject fails while a context holds it.
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWeight;
};
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
HFONT CreateFontIndirectW(const LOGFONTW* font);

// Draws `count` characters of `text` (-1: up to its terminator) with the context's font, by
// default DejaVu Sans at 11 pixels (14 pixels a line), in the text colour; in OPAQUE mode the
// background colour first fills each line's box, its advance width by the line height. 32-bit
// surfaces get antialiased glyphs. 8-bit surfaces get FreeType's two-level glyphs, hinted for that,
// in the palette entry nearest the text colour: the palette holds no shades between a colour and
// what lies under it. Returns the height of the lines drawn; 0 for empty text, a null rectangle, a
// format with other flags, or when no font could be loaded.
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);
