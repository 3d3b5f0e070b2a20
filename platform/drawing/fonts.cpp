// Font objects: creation, lookup, deletion.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/drawing/drawing_objects.h"
#include "platform/drawing/screen_surface.h"
#include "platform/drawing/shape_drawing.h"

using platform::Drawing;

namespace {

// Glyph caches grow with the size; no text of the program needs more.
constexpr int kLargestEm = 256;

}  // namespace

namespace platform {

FontObject* LiveFont(HGDIOBJ object) {
    if (object == &Drawing().stockFont) return &Drawing().stockFont;
    // The handle is only compared with the map's keys, not dereferenced, so null or a deleted
    // font's handle gives null unless a live font has that address.
    auto it = Drawing().fonts.find(object);
    return it == Drawing().fonts.end() ? nullptr : it->second.get();
}

bool DeleteFont(HGDIOBJ object) {
    DrawingObjects& s = Drawing();
    // The stock font is a member of the table, not an entry of the map: deleting it reports
    // success and leaves it usable.
    if (object == &s.stockFont) return true;
    auto it = s.fonts.find(object);
    if (it == s.fonts.end()) return false;
    // Contexts hold bare pointers to fonts, so erasing one still selected would leave them
    // dangling.
    if (TheScreen().dc.font == it->second.get()) return false;
    for (const auto& [handle, dc] : s.memoryDcs) {
        if (dc->font == it->second.get()) return false;
    }
    s.fonts.erase(it);
    return true;
}

}  // namespace platform

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (font == nullptr || font->lfHeight == 0) return nullptr;
    // The sign of the height is dropped: -12 and 12 both give 12, and -300 gives 256.
    const int em = std::clamp(std::abs(font->lfHeight), 1, kLargestEm);
    auto object = std::make_unique<FontObject>(em, font->lfWeight >= FW_BOLD);
    // Taken before the move below empties `object`.
    HFONT handle = object.get();
    Drawing().fonts.emplace(handle, std::move(object));
    return handle;
}
