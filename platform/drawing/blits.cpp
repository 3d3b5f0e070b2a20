// BitBlt and StretchBlt: fills and scaled copies between the screen and memory bitmaps, 32-bit
// or 8-bit. Copies onto an 8-bit surface take the palette entry nearest each colour.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/drawing/drawing.h"
#include "platform/drawing/drawing_objects.h"
#include "platform/drawing/palette.h"
#include "platform/drawing/raster.h"

using platform::Drawing;

namespace {

constexpr uint32_t kColourBits = 0x00FFFFFFu;  // NOTSRCCOPY inverts the colour, keeps alpha

struct Range {
    int begin;
    int end;
    bool Empty() const { return begin >= end; }
};

// The part of [start, start + length) that lies in [0, limit).
Range Clip(int start, int length, int limit) {
    int64_t begin = std::max<int64_t>(start, 0);
    int64_t end = std::min<int64_t>(int64_t{start} + length, limit);
    return {static_cast<int>(begin), static_cast<int>(std::max(begin, end))};
}

void Fill(DrawingContext& dc, int x, int y, int width, int height, COLORREF colour) {
    if (width <= 0 || height <= 0 || !platform::Drawable(dc)) return;
    Range columns = Clip(x, width, dc.width);
    Range rows = Clip(y, height, dc.height);
    if (columns.Empty() || rows.Empty()) return;
    const platform::Ink ink = platform::InkFor(colour);
    for (int row = rows.begin; row < rows.end; ++row) {
        platform::FillSpan(dc, row, columns.begin, columns.end, ink);
    }
    platform::MarkDrawn(dc);
}

// Nearest neighbour by pixel centres: destination offset d in [0, length) takes source
// coordinate start + floor((d + 0.5) * sourceLength / length), computed exactly as
// start + (2d + 1) * sourceLength / (2 * length). At x2 every source pixel covers two
// destination pixels; at x1/2 the destination takes source pixels 1, 3, 5, ...
// d < length <= INT_MAX and sourceLength <= INT_MAX keep the product below 2^63.
struct SourceSteps {
    int64_t at;
    int64_t remainder;  // of the division above, in [0, divisor)
    int64_t divisor;    // 2 * length
    int64_t whole;      // the numerator grows by 2 * sourceLength per step: whole * divisor
    int64_t part;       // + part

    // The source coordinate of offset d, then of d + 1, d + 2, ... with no division per step.
    SourceSteps(int64_t start, int64_t d, int64_t sourceLength, int64_t length)
        : divisor(2 * length), whole(sourceLength / length), part(2 * (sourceLength % length)) {
        const int64_t numerator = (2 * d + 1) * sourceLength;
        at = start + numerator / divisor;
        remainder = numerator % divisor;
    }
    void Next() {
        at += whole;
        remainder += part;
        if (remainder >= divisor) {
            remainder -= divisor;
            ++at;
        }
    }
};

// How the source columns of a row follow each other. The three zooms of the view have
// loops of their own; any other ratio goes through the table of source columns.
enum class Columns {
    Consecutive,  // one to one
    EachTwice,    // x2: every source column twice, from a pair or its second half
    EverySecond,  // x1/2
    Table,
};

// Which destination pixels are drawn and the source pixel of each.
struct Mapping {
    Range rows;
    int y, height, sourceY, sourceHeight;
    int first = 0;            // the first destination column drawn
    int32_t firstSource = 0;  // its source column
    size_t count = 0;         // columns drawn
    Columns columns = Columns::Table;
    bool secondHalf = false;         // EachTwice: the first column drawn repeats the one before
    const int32_t* table = nullptr;  // Table: the source column of each column drawn
};

// Palette indexes onto 32-bit pixels, the paint of every generated map.
struct FromPalette {
    const uint32_t* colours;
    uint32_t operator()(uint8_t index) const { return colours[index]; }
};

// Eight indexes at once (little-endian): one load where the plain loop has eight.
uint64_t EightIndexes(const uint8_t* in) {
    uint64_t word;
    std::memcpy(&word, in, sizeof word);
    return word;
}

uint32_t ColourOf(const uint32_t* colours, uint64_t word, int byte) {
    return colours[(word >> (8 * byte)) & 0xFF];
}

// x2 and x1/2 in blocks of eight indexes, then pixel by pixel; no block reads an index past
// the row's last one drawn. False for the mappings left to the plain loop.
bool PaletteRow(const Mapping& m, const uint8_t* __restrict in, uint32_t* __restrict out,
                const uint32_t* colours) {
    if constexpr (std::endian::native != std::endian::little) return false;
    size_t i = 0;
    switch (m.columns) {
        case Columns::EverySecond:
            // Sixteen indexes for eight columns: the last is read only when a column follows.
            for (; i + 8 < m.count; i += 8) {
                const uint64_t low = EightIndexes(in + 2 * i), high = EightIndexes(in + 2 * i + 8);
                for (int k = 0; k < 4; ++k) {
                    out[i + k] = ColourOf(colours, low, 2 * k);
                    out[i + 4 + k] = ColourOf(colours, high, 2 * k);
                }
            }
            for (; i < m.count; ++i) out[i] = colours[in[2 * i]];
            return true;
        case Columns::EachTwice:
            if (m.secondHalf) out[i++] = colours[*in++];
            for (; i + 16 <= m.count; i += 16, in += 8) {
                const uint64_t word = EightIndexes(in);
                for (int k = 0; k < 8; ++k) {
                    out[i + 2 * k] = out[i + 2 * k + 1] = ColourOf(colours, word, k);
                }
            }
            for (; i + 1 < m.count; i += 2) out[i] = out[i + 1] = colours[*in++];
            if (i < m.count) out[i] = colours[*in];
            return true;
        default:  // one to one: the plain loop is as fast
            return false;
    }
}

template <typename In, typename Out, typename Convert>
void CopyRow(const Mapping& m, const In* __restrict in, Out* __restrict out, Convert& convert) {
    if constexpr (std::is_same_v<Convert, FromPalette>) {
        if (PaletteRow(m, in, out, convert.colours)) return;
    }
    switch (m.columns) {
        case Columns::Consecutive:
            for (size_t i = 0; i < m.count; ++i) out[i] = convert(in[i]);
            break;
        case Columns::EverySecond:
            for (size_t i = 0; i < m.count; ++i) out[i] = convert(in[2 * i]);
            break;
        case Columns::EachTwice: {
            size_t i = 0;
            if (m.secondHalf) out[i++] = convert(*in++);
            for (; i + 1 < m.count; i += 2) out[i] = out[i + 1] = convert(*in++);
            if (i < m.count) out[i] = convert(*in);
            break;
        }
        case Columns::Table:
            in -= m.firstSource;
            for (size_t i = 0; i < m.count; ++i) out[i] = convert(in[m.table[i]]);
            break;
    }
}

// Copies the mapped pixels row by row, each through `convert`; a plain copy between surfaces
// of one depth is a memcpy per row, and a row that maps to the same source row as the one
// above (x2) is a copy of that row. Source and destination rows never overlap (a copy within
// one surface reads a snapshot). Returns whether any row was drawn.
template <typename In, typename Out, typename Convert>
bool CopyPixels(const Mapping& m, const In* source, int sourceWidth, int sourceHeight, Out* dest,
                int destWidth, bool plain, Convert convert) {
    const Out* previous = nullptr;
    int64_t previousAt = -1;
    SourceSteps at(m.sourceY, m.rows.begin - int64_t{m.y}, m.sourceHeight, m.height);
    for (int row = m.rows.begin; row < m.rows.end; ++row, at.Next()) {
        if (at.at < 0) continue;
        if (at.at >= sourceHeight) break;
        Out* out = dest + static_cast<size_t>(row) * static_cast<size_t>(destWidth) + m.first;
        if (at.at == previousAt) {
            std::memcpy(out, previous, m.count * sizeof *out);
            continue;
        }
        const In* in =
            source + static_cast<size_t>(at.at) * static_cast<size_t>(sourceWidth) + m.firstSource;
        bool copied = false;
        if constexpr (sizeof(In) == sizeof(Out)) {
            if (plain && m.columns == Columns::Consecutive) {
                std::memcpy(out, in, m.count * sizeof *out);
                copied = true;
            }
        }
        if (!copied) CopyRow(m, in, out, convert);
        previous = out;
        previousAt = at.at;
    }
    return previous != nullptr;
}

// 32-bit pixels onto palette indexes. Neighbouring pixels mostly share a colour, and the
// cache answers most of the rest.
struct ToIndex {
    platform::PaletteCache* cache;
    uint32_t mask;
    uint32_t last = 0xFFFFFFFFu;  // no colour: the alpha bits never match a masked pixel
    uint8_t lastIndex = 0;
    uint8_t operator()(uint32_t pixel) {
        const uint32_t colour = (pixel ^ mask) & kColourBits;
        if (colour != last) {
            last = colour;
            lastIndex = platform::NearestIndex(*cache, colour);
        }
        return lastIndex;
    }
};

}  // namespace

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
    DrawingContext* to = platform::LiveDc(dest);
    if (to == nullptr) return FALSE;
    if (rop == WHITENESS || rop == BLACKNESS) {
        Fill(*to, x, y, width, height, rop == WHITENESS ? 0xFFFFFF : 0x000000);
        return TRUE;
    }
    if (rop != SRCCOPY && rop != NOTSRCCOPY) return FALSE;
    const DrawingContext* from = platform::LiveDc(source);
    if (from == nullptr) return FALSE;
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return TRUE;
    if (!platform::Drawable(*to)) return TRUE;

    // The destination columns drawn and the source column of each. The mapping never
    // decreases, so the columns whose source lies inside the source surface form one run.
    platform::DrawingObjects& s = Drawing();
    Mapping m{Clip(y, height, to->height), y, height, sourceY, sourceHeight};
    if (sourceWidth == width) {
        m.columns = Columns::Consecutive;
    } else if (sourceWidth == 2 * int64_t{width}) {
        m.columns = Columns::EverySecond;
    } else if (2 * int64_t{sourceWidth} == width) {
        m.columns = Columns::EachTwice;
    } else {
        m.columns = Columns::Table;
    }
    std::vector<int32_t>& table = s.stretchColumns;
    table.clear();
    const Range columns = Clip(x, width, to->width);
    m.first = columns.begin;
    SourceSteps at(sourceX, columns.begin - int64_t{x}, sourceWidth, width);
    for (int column = columns.begin; column < columns.end; ++column, at.Next()) {
        if (at.at < 0) {
            m.first = column + 1;
            continue;
        }
        if (at.at >= from->width) break;
        if (m.count == 0) {
            m.firstSource = static_cast<int32_t>(at.at);
            m.secondHalf = ((column - int64_t{x}) & 1) != 0;
        }
        if (m.columns == Columns::Table) table.push_back(static_cast<int32_t>(at.at));
        ++m.count;
    }
    if (m.count == 0) return TRUE;
    m.table = table.data();

    const uint32_t mask = rop == NOTSRCCOPY ? kColourBits : 0;
    const bool plain = mask == 0;
    bool drawn = false;
    if (from->indexes == nullptr) {
        // A copy within one surface reads from a snapshot, so no row is read after it was
        // written.
        const uint32_t* in = from->pixels->data();
        if (from->pixels == to->pixels) {
            s.stretchSource.assign(from->pixels->begin(), from->pixels->end());
            in = s.stretchSource.data();
        }
        if (to->indexes == nullptr && plain) {
            drawn = CopyPixels(m, in, from->width, from->height, to->pixels->data(), to->width,
                               true, [](uint32_t pixel) { return pixel; });
        } else if (to->indexes == nullptr) {
            drawn = CopyPixels(m, in, from->width, from->height, to->pixels->data(), to->width,
                               false, [](uint32_t pixel) { return pixel ^ kColourBits; });
        } else {
            drawn = CopyPixels(m, in, from->width, from->height, to->indexes->data(), to->width,
                               false, ToIndex{&s.paletteCache, mask});
        }
    } else {
        const uint8_t* in = from->indexes->data();
        if (from->indexes == to->indexes) {
            s.stretchSourceIndexes.assign(from->indexes->begin(), from->indexes->end());
            in = s.stretchSourceIndexes.data();
        }
        if (to->indexes == nullptr) {
            std::array<uint32_t, 256> colours;
            for (int i = 0; i < 256; ++i) {
                colours[i] = platform::PaletteArgb(static_cast<uint8_t>(i)) ^ mask;
            }
            drawn = CopyPixels(m, in, from->width, from->height, to->pixels->data(), to->width,
                               false, FromPalette{colours.data()});
        } else {
            std::array<uint8_t, 256> inverse;
            for (int i = 0; i < 256; ++i) {
                inverse[i] = plain ? static_cast<uint8_t>(i)
                                   : platform::NearestIndex(s.paletteCache,
                                                            platform::kPalette[i] ^ kColourBits);
            }
            drawn = CopyPixels(m, in, from->width, from->height, to->indexes->data(), to->width,
                               plain, [&inverse](uint8_t index) { return inverse[index]; });
        }
    }
    if (drawn) platform::MarkDrawn(*to);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
    return StretchBlt(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}
