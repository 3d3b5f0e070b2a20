// DrawTextW and the text attributes of drawing contexts: colour, background mode and colour.
#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/drawing/default_font.h"
#include "platform/drawing/raster.h"
#include "platform/drawing/shape_drawing.h"

using platform::Ink;

namespace {

// Measures or draws text in a context. Characters are first split into lines with their underlines
// resolved; each line is then laid out from the rectangle's left edge by adding up glyph advances,
// and glyphs go through a clip that never exceeds the surface. That clip is what keeps the
// unchecked pixel writes in bounds. The line splitter returns a view of static buffers, so its
// result holds only until the next call and calls must not overlap.
constexpr UINT kFormats = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_CALCRECT;

struct Character {
    char32_t code;
    bool underlined;
};
using Line = std::vector<Character>;

// Surface pixels a drawing may touch: [left, right) x [top, bottom).
struct Clip {
    // 64 bits wide, so that a 32-bit rectangle edge plus a text width or glyph offset cannot
    // overflow.
    int64_t left, top, right, bottom;
};

// UTF-16 to code points, an unpaired surrogate kept as it is; then the '&' prefixes and the
// line breaks that the format asks for. The buffers are kept from call to call, so that a
// layer's thousands of labels allocate nothing.
std::span<const Line> Lines(LPCWSTR text, int count, UINT format) {
    static std::u32string codes;
    static std::vector<Line> lines;  // the first `used` are the text's
    size_t used = 0;
    // Clearing a reused line keeps its capacity. Growing `lines` can move the earlier ones, so a
    // pointer from a previous call must not be used after this.
    const auto next = [&]() -> Line& {
        if (used == lines.size()) lines.emplace_back();
        lines[used].clear();
        return lines[used++];
    };
    codes.clear();
    // With a negative count a zero ends the text; with a given count a zero is a character like
    // the others.
    for (int i = 0; count < 0 ? text[i] != 0 : i < count; ++i) {
        char32_t code = text[i];
        // The next unit is read only inside the count, or, for terminated text, where it is at
        // worst the terminator, which is no low surrogate. Example: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        const bool paired = code >= 0xD800 && code < 0xDC00 && (count < 0 || i + 1 < count) &&
                            text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
        if (paired) code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        codes.push_back(code);
    }
    // Only text without characters yields no lines; a lone line feed yields two empty ones, which
    // count towards the height.
    if (codes.empty()) return {};
    Line* line = &next();
    const bool breaks = (format & DT_SINGLELINE) == 0;
    const bool prefixes = (format & DT_NOPREFIX) == 0;
    bool underline = false;
    for (size_t i = 0; i < codes.size(); ++i) {
        const char32_t code = codes[i];
        if (breaks && (code == U'\r' || code == U'\n')) {
            // CR LF is one break, but LF CR is two.
            if (code == U'\r' && i + 1 < codes.size() && codes[i + 1] == U'\n') ++i;
            line = &next();
            // A '&' just before a break is dropped and does not underline the next line's first
            // character.
            underline = false;
            continue;
        }
        if (prefixes && code == U'&') {
            // The flag toggles, so "&&&x" gives a plain '&' and then an underlined x.
            underline = !underline;  // a second '&' is the character itself
            if (!underline) line->push_back({code, false});
            continue;
        }
        line->push_back({code, underline});
        underline = false;
    }
    return {lines.data(), used};
}

// A 32-bit pixel under antialiased ink.
void Blend(DrawingContext& dc, int64_t x, int64_t y, uint8_t coverage, Ink ink) {
    const size_t at =
        static_cast<size_t>(y) * static_cast<size_t>(dc.width) + static_cast<size_t>(x);
    uint32_t& pixel = (*dc.pixels)[at];
    // A shortcut: at full coverage the formula below gives the ink's own channels as well.
    if (coverage == 255) {
        pixel = ink.argb;
        return;
    }
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t under = (pixel >> shift) & 0xFF;
        const uint32_t over = (ink.argb >> shift) & 0xFF;
        // Adding 127 rounds to the nearest value, and the weights sum to 255, so a channel cannot
        // spill into its neighbour. Black at coverage 128 over white gives (255 * 127 + 127) / 255
        // = 127.
        out |= ((over * coverage + under * (255u - coverage) + 127) / 255) << shift;
    }
    pixel = out;
}

// `x` is the pen position and `y` the baseline row; the glyph's own offsets move its image right
// and up from there. The clip must lie within the surface, because neither FillBytes nor Blend
// checks bounds.
void DrawGlyph(DrawingContext& dc, const platform::GlyphImage& glyph, int64_t x, int64_t y,
               const Clip& clip, Ink ink) {
    const int64_t left = x + glyph.left;
    const int64_t top = y - glyph.top;
    if (dc.indexes != nullptr) {
        // Two levels: the pixels covered at least half take the ink, the others keep theirs.
        for (const platform::GlyphSpan& span : glyph.spans) {
            const int64_t surfaceY = top + span.row;
            if (surfaceY < clip.top || surfaceY >= clip.bottom) continue;
            const int64_t begin = std::max<int64_t>(clip.left, left + span.begin);
            const int64_t end = std::min<int64_t>(clip.right, left + span.end);
            if (begin < end) {
                platform::FillBytes(dc.indexes->data() + surfaceY * dc.width + begin, end - begin,
                                    ink.index);
            }
        }
        return;
    }
    for (int row = 0; row < glyph.height; ++row) {
        const int64_t surfaceY = top + row;
        if (surfaceY < clip.top || surfaceY >= clip.bottom) continue;
        for (int column = 0; column < glyph.width; ++column) {
            const int64_t surfaceX = left + column;
            const uint8_t coverage =
                glyph.coverage[static_cast<size_t>(row) * glyph.width + column];
            if (coverage == 0 || surfaceX < clip.left || surfaceX >= clip.right) continue;
            Blend(dc, surfaceX, surfaceY, coverage, ink);
        }
    }
}

// Where the box and the clip do not meet, either the loop does not run or FillSpan gets begin >=
// end, and nothing is drawn.
void FillClipped(DrawingContext& dc, int64_t left, int64_t top, int64_t right, int64_t bottom,
                 const Clip& clip, Ink ink) {
    left = std::max(left, clip.left);
    right = std::min(right, clip.right);
    for (int64_t row = std::max(top, clip.top); row < std::min(bottom, clip.bottom); ++row) {
        platform::FillSpan(dc, row, left, right, ink);
    }
}

}  // namespace

// Modes are 1 and 2, so a returned 0 cannot be mistaken for a previous mode. A refused mode leaves
// the current one in place.
int SetBkMode(HDC dc, int mode) {
    DrawingContext* context = platform::LiveDc(dc);
    if (context == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(context->backgroundMode, mode);
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    DrawingContext* context = platform::LiveDc(dc);
    if (context == nullptr) return CLR_INVALID;
    // The high byte is dropped, so a colour stored here can never equal CLR_INVALID when a later
    // call returns it.
    return std::exchange(context->textColour, colour & 0x00FFFFFFu);
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    DrawingContext* context = platform::LiveDc(dc);
    if (context == nullptr) return CLR_INVALID;
    return std::exchange(context->backgroundColour, colour & 0x00FFFFFFu);
}

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
    DrawingContext* to = platform::LiveDc(dc);
    // An unsupported flag is refused before anything is drawn or the rectangle is changed.
    if (to == nullptr || text == nullptr || rect == nullptr || (format & ~kFormats) != 0) return 0;
    const std::span<const Line> lines = Lines(text, count, format);
    if (lines.empty()) return 0;
    platform::DefaultFont* font = to->font == nullptr
                                      ? platform::TheDefaultFont()
                                      : platform::FontOfSize(to->font->pixelsPerEm, to->font->bold);
    if (font == nullptr) return 0;
    const int ascent = platform::FontAscent(*font);
    const int lineHeight = platform::FontLineHeight(*font);
    const int height = lineHeight * static_cast<int>(lines.size());
    // Measuring and drawing pass the same flag to GlyphOf, so both use the advances of the same
    // kind of glyph.
    const bool antialiased = to->indexes == nullptr;  // the palette has no shades between
    // Measuring comes before the Drawable test, so it also works in a context that still holds the
    // stock bitmap. The widest line sets the right edge; left and top stay as given.
    if ((format & DT_CALCRECT) != 0) {
        int64_t widest = 0;
        for (const Line& line : lines) {
            int64_t width = 0;
            for (const Character& c : line) {
                width += platform::GlyphOf(*font, c.code, antialiased).advance;
            }
            widest = std::max(widest, width);
        }
        rect->right = rect->left + static_cast<LONG>(widest);
        rect->bottom = rect->top + height;
        return height;
    }
    // From here on the full text height is returned even when nothing, or only part of the text,
    // lands on the surface.
    if (!platform::Drawable(*to)) return height;

    Clip clip{0, 0, to->width, to->height};
    // DT_NOCLIP lifts only the rectangle's limits; the surface's bounds stay in force.
    if ((format & DT_NOCLIP) == 0) {
        clip = {std::max<int64_t>(clip.left, rect->left), std::max<int64_t>(clip.top, rect->top),
                std::min<int64_t>(clip.right, rect->right),
                std::min<int64_t>(clip.bottom, rect->bottom)};
    }
    if (clip.left >= clip.right || clip.top >= clip.bottom) return height;

    const Ink ink = platform::InkFor(to->textColour);
    const Ink background = platform::InkFor(to->backgroundColour);
    int64_t top = rect->top;
    for (const Line& line : lines) {
        const int64_t baseline = top + ascent;
        // The whole line's box is filled before its first glyph. Filling per character would erase
        // the part of a glyph that reaches into the next one's cell.
        if (to->backgroundMode == OPAQUE) {
            int64_t width = 0;
            for (const Character& c : line) {
                width += platform::GlyphOf(*font, c.code, antialiased).advance;
            }
            FillClipped(*to, rect->left, top, rect->left + width, top + lineHeight, clip,
                        background);
        }
        int64_t x = rect->left;
        for (const Character& c : line) {
            const platform::GlyphImage& glyph = platform::GlyphOf(*font, c.code, antialiased);
            DrawGlyph(*to, glyph, x, baseline, clip, ink);
            if (c.underlined) {
                // The underline is one row high and as wide as the advance, so it leaves row
                // `baseline` free beneath a glyph that stands on the baseline.
                FillClipped(*to, x, baseline + 1, x + glyph.advance, baseline + 2, clip, ink);
            }
            x += glyph.advance;
        }
        top += lineHeight;
    }
    platform::MarkDrawn(*to);
    return height;
}
