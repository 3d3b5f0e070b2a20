// The default font of drawing contexts, through FreeType. Internal to platform/.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct DefaultFont;

// Columns [begin, end) of a glyph's row `row` whose coverage is at least half.
struct GlyphSpan {
    int row, begin, end;
};

// A rendered glyph: `coverage` holds width x height values 0-255, row by row; the top-left
// pixel lies `left` pixels right of the pen position and `top` pixels above the baseline.
// `spans` are the runs of its pixels covered at least half, which two-level drawing fills.
struct GlyphImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;
    std::vector<GlyphSpan> spans;
};

// The font, loaded at its first use and kept in the platform state; null when no font file
// could be opened.
DefaultFont* TheDefaultFont();
// DejaVu Sans (or its bold face) at this many pixels to the em, loaded at its first use and
// kept; null when no font file could be opened.
DefaultFont* FontOfSize(int pixelsPerEm, bool bold);
// Pixels from a line's top to its baseline, and from its top to the next line's.
int FontAscent(const DefaultFont& font);
int FontLineHeight(const DefaultFont& font);
// A character's glyph, antialiased or in two levels (0 and 255) hinted for them. The reference
// lasts until the next call.
const GlyphImage& GlyphOf(DefaultFont& font, char32_t character, bool antialiased);

}  // namespace platform
