// Memory drawing contexts and the bitmap each one holds.
#include <utility>

#include "platform/drawing/drawing.h"
#include "platform/drawing/drawing_objects.h"
#include "platform/drawing/screen_surface.h"

using platform::Drawing;
using platform::TheScreen;

namespace platform {

// Looks the handle up by address without dereferencing it, so a stale or foreign handle gives
// null. Callers check here before they touch the context's fields.
DrawingContext* LiveDc(HDC dc) {
    DrawingObjects& s = Drawing();
    if (dc == &TheScreen().dc) return dc;
    auto it = s.memoryDcs.find(dc);
    return it == s.memoryDcs.end() ? nullptr : it->second.get();
}

}  // namespace platform

namespace {

// Clearing the old bitmap's link comes first: when the same bitmap is selected again, the next
// step restores the link.
void Hold(DrawingContext& dc, BitmapObject& bitmap) {
    if (dc.bitmap != nullptr) dc.bitmap->selectedInto = nullptr;
    // The stock bitmap may sit in any number of contexts, so it never records one.
    if (&bitmap != &Drawing().stockBitmap) bitmap.selectedInto = &dc;
    dc.bitmap = &bitmap;
    const bool indexed = bitmap.bitsPerPixel == 8;
    // Exactly one of `pixels` and `indexes` is set; the blits tell the depth by which one is null.
    dc.pixels = indexed ? nullptr : &bitmap.pixels;
    dc.indexes = indexed ? &bitmap.indexes : nullptr;
    dc.width = bitmap.width;
    dc.height = bitmap.height;
}

}  // namespace

HDC CreateCompatibleDC(HDC reference) {
    // The reference is only checked for being live; nothing is copied from it.
    if (reference != nullptr && platform::LiveDc(reference) == nullptr) return nullptr;
    auto dc = std::make_unique<DrawingContext>();
    Hold(*dc, Drawing().stockBitmap);
    // The handle is the object's own address, taken before the move empties `dc`.
    HDC handle = dc.get();
    Drawing().memoryDcs.emplace(handle, std::move(dc));
    return handle;
}

BOOL DeleteDC(HDC dc) {
    auto& dcs = Drawing().memoryDcs;
    auto it = dcs.find(dc);
    if (it == dcs.end()) return FALSE;
    // Frees the bitmap for selection elsewhere, and must precede the erase, which destroys the
    // context.
    if (dc->bitmap != nullptr) dc->bitmap->selectedInto = nullptr;
    dcs.erase(it);
    return TRUE;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    if (type != OBJ_BITMAP) return nullptr;
    auto it = Drawing().memoryDcs.find(dc);
    return it == Drawing().memoryDcs.end() ? nullptr : dc->bitmap;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (FontObject* font = platform::LiveFont(object); font != nullptr) {
        if (platform::LiveDc(dc) == nullptr) return nullptr;
        FontObject* previous = std::exchange(dc->font, font);
        // A null `font` field stands for the stock font, so the caller still gets an object back.
        return previous != nullptr ? previous : &Drawing().stockFont;
    }
    if (PenObject* pen = platform::LivePen(object); pen != nullptr) {
        if (platform::LiveDc(dc) == nullptr) return nullptr;
        PenObject* previous = dc->pen != nullptr ? dc->pen : &Drawing().stockPen;
        dc->pen = pen;
        return previous;
    }
    // Bitmaps go only into contexts found in this map, whereas fonts and pens above accept the
    // screen too.
    auto it = Drawing().memoryDcs.find(dc);
    if (it == Drawing().memoryDcs.end()) return nullptr;
    BitmapObject* bitmap = platform::LiveBitmap(object);
    if (bitmap == nullptr) return nullptr;
    // The stock bitmap passes in any context, since Hold leaves its `selectedInto` null.
    if (bitmap->selectedInto != nullptr && bitmap->selectedInto != dc) return nullptr;
    BitmapObject* previous = dc->bitmap;
    Hold(*dc, *bitmap);
    return previous;
}
