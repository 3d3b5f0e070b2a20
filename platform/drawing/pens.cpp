// Pen objects: creation, lookup, deletion.
#include <algorithm>
#include <memory>

#include "platform/drawing/screen_surface.h"
#include "platform/drawing/shape_drawing.h"

using platform::Drawing;

namespace {

// Wider pens would make every stroke cost as much as a fill of the surface per pixel of the
// line; no drawing of the program comes near this.
constexpr int kWidestPen = 1024;

}  // namespace

namespace platform {

PenObject* LivePen(HGDIOBJ object) {
    DrawingObjects& s = Drawing();
    if (object == &s.stockPen) return &s.stockPen;
    auto it = s.pens.find(object);
    return it == s.pens.end() ? nullptr : it->second.get();
}

bool DeletePen(HGDIOBJ object) {
    DrawingObjects& s = Drawing();
    if (object == &s.stockPen) return true;
    auto it = s.pens.find(object);
    if (it == s.pens.end()) return false;
    if (TheScreen().dc.pen == it->second.get()) return false;
    for (const auto& [handle, dc] : s.memoryDcs) {
        if (dc->pen == it->second.get()) return false;
    }
    s.pens.erase(it);
    return true;
}

}  // namespace platform

HPEN CreatePen(int style, int width, COLORREF colour) {
    if (style != PS_SOLID) return nullptr;
    auto pen = std::make_unique<PenObject>(std::clamp(width, 1, kWidestPen), colour & 0x00FFFFFFu);
    HPEN handle = pen.get();
    Drawing().pens.emplace(handle, std::move(pen));
    return handle;
}
