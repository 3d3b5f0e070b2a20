// The objects behind drawing handles: contexts, bitmaps, pens and the stock objects, and the
// drawing service's scratch. Internal to platform/.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/drawing/drawing.h"
#include "platform/drawing/palette.h"

namespace platform {
struct DefaultFont;
}  // namespace platform

struct BitmapObject;
struct FontObject;
struct PenObject;

// Where drawing lands: the screen surface, or the bitmap selected into a memory context.
// A surface is 32-bit (`pixels`) or 8-bit palette indexes (`indexes`), never both.
struct DrawingContext {
    std::vector<uint32_t>* pixels = nullptr;
    int width = 0;
    int height = 0;
    BitmapObject* bitmap = nullptr;  // memory contexts only
    std::vector<uint8_t>* indexes = nullptr;
    PenObject* pen = nullptr;        // null: the stock black pen
    FontObject* font = nullptr;      // null: the default font
    int backgroundMode = 2;          // OPAQUE
    uint32_t textColour = 0x000000;  // COLORREF
    uint32_t backgroundColour = 0xFFFFFF;
};

enum class GdiKind { Brush, Bitmap, Pen, Font };

struct GdiObject {
    GdiKind kind = GdiKind::Brush;
};

// A bitmap: 32-bit 0xAARRGGBB pixels, or 8-bit indexes into the fixed palette, row by row from
// the top. selectedInto is the memory context holding it, if any: a bitmap is selected into one
// context at a time.
struct BitmapObject : GdiObject {
    BitmapObject(int w, int h, std::vector<uint32_t> p)
        : GdiObject{GdiKind::Bitmap}, width(w), height(h), pixels(std::move(p)) {}
    BitmapObject(int w, int h, std::vector<uint8_t> i)
        : GdiObject{GdiKind::Bitmap}, width(w), height(h), bitsPerPixel(8), indexes(std::move(i)) {}
    int width;
    int height;
    int bitsPerPixel = 32;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> indexes;
    DrawingContext* selectedInto = nullptr;
};

// A solid pen; any number of contexts may hold it.
struct PenObject : GdiObject {
    PenObject(int w, uint32_t c) : GdiObject{GdiKind::Pen}, width(w), colour(c) {}
    int width;
    uint32_t colour;  // COLORREF
};

// A font: the default font's face at a size of its own.
struct FontObject : GdiObject {
    FontObject(int e, bool b) : GdiObject{GdiKind::Font}, pixelsPerEm(e), bold(b) {}
    int pixelsPerEm;
    bool bold;
};

namespace platform {

// One row of a pen's footprint: the pixels `dy` rows from the centre, `left` to `right`
// columns from it, both included.
struct PenRow {
    int32_t dy;
    int32_t left;
    int32_t right;
};

struct DrawingObjects {
    GdiObject whiteBrush;

    // A new memory context starts with this 1x1 bitmap selected, as on the device.
    BitmapObject stockBitmap{1, 1, std::vector<uint32_t>{0xFFFFFFFFu}};
    std::map<HDC, std::unique_ptr<DrawingContext>> memoryDcs;
    std::map<HGDIOBJ, std::unique_ptr<BitmapObject>> bitmaps;
    // Scratch of StretchBlt, kept to spare the paint an allocation per call.
    std::vector<int32_t> stretchColumns;
    std::vector<uint32_t> stretchSource;
    std::vector<uint8_t> stretchSourceIndexes;
    PaletteCache paletteCache;

    PenObject stockPen{1, 0x000000};
    std::map<HGDIOBJ, std::unique_ptr<PenObject>> pens;
    // Scratch of wide lines: the pen's footprint and the covered span of each surface row.
    std::vector<PenRow> penFootprint;
    int penFootprintWidth = 0;
    std::vector<int32_t> spanLeft;
    std::vector<int32_t> spanRight;

    // Loaded at the first text drawn; shared_ptr because the type is private to the text code.
    std::shared_ptr<DefaultFont> defaultFont;
    bool defaultFontTried = false;
    // Fonts of other sizes, by pixels to the em times two plus one for bold; null when none
    // could be loaded.
    std::map<int, std::shared_ptr<DefaultFont>> sizedFonts;
    std::map<HGDIOBJ, std::unique_ptr<FontObject>> fonts;
    FontObject stockFont{11, false};  // what a context holds until a font is selected
};

DrawingObjects& Drawing();

// A drawing context that exists (the screen's or a live memory context), or null.
DrawingContext* LiveDc(HDC dc);
// A live bitmap (the stock one included), or null.
BitmapObject* LiveBitmap(HGDIOBJ object);
// All live bitmaps together may hold this many pixel bytes: a generated map and its backup
// copy at one byte a pixel fit up to 2048 x 131072 pixels.
constexpr int64_t kBitmapMemory = int64_t{1} << 29;
// Whether `bytes` more of pixels fit in the memory that all live bitmaps share: a new bitmap,
// or an image being decoded into one, counts against it.
bool BitmapMemoryHolds(int64_t bytes);
// A live font, or null.
FontObject* LiveFont(HGDIOBJ object);
// Deletes a font; false when it is selected into a context.
bool DeleteFont(HGDIOBJ object);
// A live pen (the stock one included), or null.
PenObject* LivePen(HGDIOBJ object);
// Deletes a pen; false when it is held by a context. The stock pen is kept.
bool DeletePen(HGDIOBJ object);

}  // namespace platform
