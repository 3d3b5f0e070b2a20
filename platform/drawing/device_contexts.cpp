// Memory drawing contexts and the bitmap each one holds.
#include "platform/drawing/drawing.h"
#include "platform/platform_state.h"

using platform::State;

namespace platform {

DrawingContext* LiveDc(HDC dc) {
    PlatformState& s = State();
    if (dc == &s.screenDc) return dc;
    auto it = s.memoryDcs.find(dc);
    return it == s.memoryDcs.end() ? nullptr : it->second.get();
}

}  // namespace platform

namespace {

void Hold(DrawingContext& dc, BitmapObject& bitmap) {
    if (dc.bitmap != nullptr) dc.bitmap->selectedInto = nullptr;
    // The stock bitmap may sit in any number of contexts, so it never records one.
    if (&bitmap != &State().stockBitmap) bitmap.selectedInto = &dc;
    dc.bitmap = &bitmap;
    const bool indexed = bitmap.bitsPerPixel == 8;
    dc.pixels = indexed ? nullptr : &bitmap.pixels;
    dc.indexes = indexed ? &bitmap.indexes : nullptr;
    dc.width = bitmap.width;
    dc.height = bitmap.height;
}

}  // namespace

HDC CreateCompatibleDC(HDC reference) {
    if (reference != nullptr && platform::LiveDc(reference) == nullptr) return nullptr;
    auto dc = std::make_unique<DrawingContext>();
    Hold(*dc, State().stockBitmap);
    HDC handle = dc.get();
    State().memoryDcs.emplace(handle, std::move(dc));
    return handle;
}

BOOL DeleteDC(HDC dc) {
    auto& dcs = State().memoryDcs;
    auto it = dcs.find(dc);
    if (it == dcs.end()) return FALSE;
    if (dc->bitmap != nullptr) dc->bitmap->selectedInto = nullptr;
    dcs.erase(it);
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (PenObject* pen = platform::LivePen(object); pen != nullptr) {
        if (platform::LiveDc(dc) == nullptr) return nullptr;
        PenObject* previous = dc->pen != nullptr ? dc->pen : &State().stockPen;
        dc->pen = pen;
        return previous;
    }
    auto it = State().memoryDcs.find(dc);
    if (it == State().memoryDcs.end()) return nullptr;
    BitmapObject* bitmap = platform::LiveBitmap(object);
    if (bitmap == nullptr) return nullptr;
    if (bitmap->selectedInto != nullptr && bitmap->selectedInto != dc) return nullptr;
    BitmapObject* previous = dc->bitmap;
    Hold(*dc, *bitmap);
    return previous;
}
