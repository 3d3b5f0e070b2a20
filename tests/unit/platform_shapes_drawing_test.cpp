// 8-bit bitmaps and their palette, blits between depths, pens, lines, rectangles and text,
// checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/drawing/drawing_objects.h"
#include "platform/drawing/palette.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "tests/unit/fake_frontend.h"

namespace {

// A COLORREF keeps red in its lowest byte (0x00BBGGRR), while palette entries and 32-bit bitmap
// words keep it in the third (0x00RRGGBB). Colours therefore go through SwapRedBlue on their way
// into a bitmap, and GetPixel hands back the COLORREF order.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kGrey = RGB(100, 100, 100);

using Pixels = std::set<std::pair<int, int>>;  // (x, y)

int Red(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
int Green(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int Blue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// Squared distance is enough for comparing and stays in integers; the largest value, black to
// white, is 3 * 255 * 255 = 195075.
int Distance(COLORREF a, COLORREF b) {
    const int r = Red(a) - Red(b), g = Green(a) - Green(b), bl = Blue(a) - Blue(b);
    return r * r + g * g + bl * bl;
}

// The palette entry nearest a colour, the lowest index on a tie, by a plain search.
COLORREF Nearest(COLORREF colour) {
    COLORREF best = 0;
    int bestDistance = INT_MAX;
    for (uint32_t rgb : platform::kPalette) {
        // Palette entries hold red in the high byte, so they are taken apart and rebuilt as a
        // COLORREF before being compared.
        const COLORREF entry = RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
        // The strict comparison keeps the first of two equally near entries. With <= the last one
        // would win and the tie rule that the surfaces are checked against would change.
        if (Distance(entry, colour) < bestDistance) {
            bestDistance = Distance(entry, colour);
            best = entry;
        }
    }
    return best;
}

// The user's pen colour at "dim": each component times 1 / 1.5 in single precision, truncated.
COLORREF Dim(COLORREF c) {
    // Truncation, not rounding, decides the value: 200 * 0.6667 is 133.3 and gives 133, 170 gives
    // 113 and 100 gives 66. RGB(0, 200, 0) thus dims to RGB(0, 133, 0), which a nearest-entry case
    // further down expects to find in the palette.
    auto dim = [](int v) { return static_cast<BYTE>(static_cast<unsigned>(v * (1.0f / 1.5f))); };
    return RGB(dim(Red(c)), dim(Green(c)), dim(Blue(c)));
}

// Every colour the program draws: the layer class pens and labels, the user's pen colours,
// the marks, the white fill and black.
const COLORREF kProgramColours[] = {
    RGB(255, 255, 0), RGB(170, 0, 170),   RGB(255, 0, 255),   RGB(0, 0, 170), RGB(0, 0, 255),
    RGB(170, 170, 0), RGB(0, 170, 0),     RGB(170, 170, 170), RGB(170, 0, 0), RGB(0, 100, 0),
    RGB(0, 200, 0),   RGB(255, 255, 255), RGB(255, 0, 0),     RGB(0, 255, 0), RGB(0, 255, 255),
    RGB(0, 0, 0),     RGB(100, 100, 100),
};

// Shared set-up for the drawing tests. Surface makes a context with a bitmap of its own, the test
// draws on it, and PixelsOf, All and Picture read the result back through GetPixel as a set, a
// list or rows of characters.
class ShapesDrawing : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::ResetAll(frontEnd); }
    // Runs before the fixture's members are destroyed, so frontEnd still exists while the platform
    // is being reset.
    void TearDown() override { platform::ResetPlatform(); }

    // A memory context holding a new bitmap, every pixel `fill` (as the depth stores it).
    HDC Surface(int width, int height, UINT bits, COLORREF fill = kBlack) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateBitmap(width, height, 1, bits, nullptr);
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and does not
        // compile in a function that returns an HDC.
        EXPECT_NE(bitmap, nullptr);
        EXPECT_NE(SelectObject(dc, bitmap), nullptr);
        // A new bitmap is already black, which the palette test checks, so black needs no
        // painting.
        if (fill != kBlack) Paint(dc, width, height, fill);
        return dc;
    }

    // Covers the surface with one colour, through a 1 x 1 32-bit bitmap.
    void Paint(HDC dc, int width, int height, COLORREF colour) {
        // The bitmap word wants red in the high byte; without the swap a yellow fill would come
        // out cyan.
        const uint32_t word = platform::SwapRedBlue(colour);
        HDC one = CreateCompatibleDC(nullptr);
        SelectObject(one, CreateBitmap(1, 1, 1, 32, &word));
        // Stretching one pixel over the whole surface makes the blit do the depth conversion. On
        // an 8-bit surface the fill therefore becomes the nearest palette entry, not necessarily
        // the colour asked for.
        StretchBlt(dc, 0, 0, width, height, one, 0, 0, 1, 1, SRCCOPY);
        DeleteDC(one);
    }

    static Pixels PixelsOf(HDC dc, int width, int height, COLORREF colour) {
        Pixels pixels;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The match is exact, so antialiased shades on a 32-bit surface are not counted as
                // the colour.
                if (GetPixel(dc, x, y) == colour) pixels.insert({x, y});
            }
        }
        return pixels;
    }

    static std::vector<COLORREF> All(HDC dc, int width, int height) {
        std::vector<COLORREF> all;
        for (int y = 0; y < height; ++y) {
            // Row by row from the top, so pixel (x, y) is at index y * width + x, and two surfaces
            // of one size can be compared as plain vectors.
            for (int x = 0; x < width; ++x) all.push_back(GetPixel(dc, x, y));
        }
        return all;
    }

    // Rows of characters: '#' for `ink`, '-' for white, '.' for anything else.
    static std::vector<std::string> Picture(HDC dc, int width, int height, COLORREF ink) {
        std::vector<std::string> rows;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) {
                COLORREF c = GetPixel(dc, x, y);
                // The ink is tested before white, so a picture taken with white ink shows '#' and
                // no '-'.
                row += c == ink ? '#' : c == kWhite ? '-' : '.';
            }
            rows.push_back(row);
        }
        return rows;
    }

    testing_support::FakeFrontEnd frontEnd;
};

// ---- The palette

TEST_F(ShapesDrawing, EveryColourOfTheProgramIsExactOnAnEightBitSurface) {
    std::vector<COLORREF> colours;
    for (COLORREF c : kProgramColours) {
        colours.push_back(c);
        // Each colour is followed by its dimmed form, giving 34 columns from 17 colours. Repeats,
        // such as black dimmed to black, do no harm because each column is checked against its own
        // colour.
        colours.push_back(Dim(c));  // the user's colours dimmed; class colours as well
    }
    const int count = static_cast<int>(colours.size());
    std::vector<uint32_t> words;
    for (COLORREF c : colours) words.push_back(platform::SwapRedBlue(c));
    HDC source = CreateCompatibleDC(nullptr);
    SelectObject(source, CreateBitmap(count, 1, 1, 32, words.data()));

    // Row 0 by copy from 32 bits, row 1 by pens, row 2 by text of each colour (any pixel).
    HDC dc = Surface(count, 2, 8);
    BitBlt(dc, 0, 0, count, 1, source, 0, 0, SRCCOPY);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(testing::Message() << std::hex << colours[i]);
        HGDIOBJ old = SelectObject(dc, CreatePen(PS_SOLID, 1, colours[i]));
        // A one-pixel pen leaves out the last point, so a line from i to i + 1 colours column i
        // alone and leaves the neighbouring column to its own pen.
        const POINT points[] = {{i, 1}, {i + 1, 1}};
        Polyline(dc, points, 2);
        // Selecting the old pen back returns the new one, which is then free to be deleted. A pen
        // still held by a context is refused by DeleteObject.
        DeleteObject(SelectObject(dc, old));
        EXPECT_EQ(GetPixel(dc, i, 0), colours[i]);
        EXPECT_EQ(GetPixel(dc, i, 1), colours[i]);

        // Black text needs a white ground to be told apart from the background; the other colours
        // show on black.
        HDC text = Surface(20, 16, 8, colours[i] == kBlack ? kWhite : kBlack);
        SetTextColor(text, colours[i]);
        SetBkMode(text, TRANSPARENT);
        RECT box{0, 0, 20, 16};
        DrawTextW(text, u"W", -1, &box, 0);
        EXPECT_FALSE(PixelsOf(text, 20, 16, colours[i]).empty());
    }

    // And the inverse colours the track stamp leaves of the marks.
    EXPECT_EQ(Nearest(RGB(0, 255, 255)), RGB(0, 255, 255));
    EXPECT_EQ(Nearest(RGB(255, 0, 255)), RGB(255, 0, 255));
}

TEST_F(ShapesDrawing, PaletteHas256DistinctEntriesAndNewBitmapsAreBlack) {
    // A set drops repeats, so a single doubled entry would bring the size below 256.
    EXPECT_EQ(std::set<uint32_t>(platform::kPalette.begin(), platform::kPalette.end()).size(),
              256u);
    HDC dc = Surface(3, 2, 8);
    for (COLORREF c : All(dc, 3, 2)) EXPECT_EQ(c, kBlack);
}

TEST_F(ShapesDrawing, OtherColoursTakeTheNearestEntry) {
    struct Case {
        COLORREF colour, expected;
    };
    // The expected entries are written out by hand so that the test does not rest on Nearest
    // alone. In the last case RGB(1, 135, 2) is 1 + 4 + 4 = 9 away from RGB(0, 133, 0), the dimmed
    // form of RGB(0, 200, 0).
    const Case cases[] = {
        {RGB(250, 3, 4), kRed},
        {RGB(2, 1, 3), kBlack},
        {RGB(168, 171, 3), RGB(170, 170, 0)},
        {RGB(101, 99, 100), kGrey},
        {RGB(254, 254, 252), kWhite},
        {RGB(1, 135, 2), RGB(0, 133, 0)},
    };
    // Many colours, several landing in one cache slot: each must give its own nearest entry.
    std::vector<COLORREF> colours;
    // The hand-written cases go in first, so case i lands in column i of the row and can be
    // checked by its own index below.
    for (const Case& c : cases) colours.push_back(c.colour);
    uint32_t seed = 7;
    for (int i = 0; i < 6000; ++i) {
        // A fixed seed and unsigned wrap-around give the same 6000 colours on every run, so a
        // failure can be repeated.
        seed = seed * 1103515245u + 12345u;
        // The four lowest bits are dropped because in a generator that wraps at a power of two the
        // low bits repeat after very few steps.
        colours.push_back((seed >> 4) & 0xFFFFFF);
    }
    const int count = static_cast<int>(colours.size());
    std::vector<uint32_t> words;
    for (COLORREF c : colours) words.push_back(platform::SwapRedBlue(c));
    HDC source = CreateCompatibleDC(nullptr);
    SelectObject(source, CreateBitmap(count, 1, 1, 32, words.data()));
    HDC dc = Surface(count, 1, 8);
    // One blit converts the whole row, so the colours pass through the conversion one after
    // another and an entry remembered for one colour has the chance to be wrongly given to a later
    // one.
    BitBlt(dc, 0, 0, count, 1, source, 0, 0, SRCCOPY);

    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(GetPixel(dc, static_cast<int>(i), 0), cases[i].expected) << i;
    }
    int wrong = 0;
    for (int i = 0; i < count; ++i) {
        // The count grows on a mismatch only, since && skips ++wrong when the colours agree. The
        // first five mismatches are printed and the rest are just counted, which keeps a broken
        // conversion from printing thousands of lines.
        if (GetPixel(dc, i, 0) != Nearest(colours[i]) && ++wrong <= 5) {
            ADD_FAILURE() << std::hex << colours[i] << " gave " << GetPixel(dc, i, 0);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// ---- Blits between depths

struct DepthBlit {
    const char* name;
    // Destination rectangle on a 16 x 12 surface. It may reach outside, as with x = -3 or a 9 x 9
    // area at (9, 8), and the part outside must be clipped.
    int x, y, width, height;
    // Source rectangle in the 7 x 5 image, which may also reach outside it. WHITENESS and
    // BLACKNESS read no source, so their cases leave it at zero.
    int sourceX, sourceY, sourceWidth, sourceHeight;
    DWORD rop;
};

// No expected pixels are listed: each case is run between 32-bit surfaces first, and that result
// is the reference for the other depths.
const DepthBlit depthBlits[] = {
    {"OneToOne", 1, 1, 7, 5, 0, 0, 7, 5, SRCCOPY},
    {"Inverted", 0, 0, 7, 5, 0, 0, 7, 5, NOTSRCCOPY},
    {"DoubleSize", 0, 0, 14, 10, 0, 0, 7, 5, SRCCOPY},
    {"HalfSizeInverted", 2, 1, 3, 2, 0, 0, 7, 5, NOTSRCCOPY},
    {"OddRatio", 0, 0, 5, 4, 0, 0, 7, 5, SRCCOPY},
    {"SourceBeyondTopLeft", 0, 0, 7, 5, -2, -1, 7, 5, SRCCOPY},
    {"SourceBeyondBottomRightScaled", 0, 0, 12, 9, 3, 2, 6, 4, SRCCOPY},
    {"ClippedAtTheDestination", -3, 6, 7, 5, 0, 0, 7, 5, SRCCOPY},
    {"Whiteness", 2, 2, 5, 3, 0, 0, 0, 0, WHITENESS},
    {"BlacknessClipped", 9, 8, 9, 9, 0, 0, 0, 0, BLACKNESS},
};

// A 7 x 5 image of program colours and others; copies of every depth must agree with the
// 32-bit copy, up to the palette.
TEST_F(ShapesDrawing, BlitsBetweenDepthsAgreeWithTheThirtyTwoBitCopy) {
    std::vector<uint32_t> words;
    for (int i = 0; i < 35; ++i) {
        // Every third pixel is a program colour that the palette holds exactly; the others are
        // spread over the 24-bit range, so the conversion has real rounding to do.
        words.push_back(i % 3 == 0 ? platform::SwapRedBlue(kProgramColours[i % 17])
                                   : (static_cast<uint32_t>(i) * 0x2F1B47u) & 0xFFFFFF);
    }
    HDC source32 = CreateCompatibleDC(nullptr);
    SelectObject(source32, CreateBitmap(7, 5, 1, 32, words.data()));
    HDC source8 = Surface(7, 5, 8);
    BitBlt(source8, 0, 0, 7, 5, source32, 0, 0, SRCCOPY);
    // Bringing the 8-bit image back to 32 bits gives the same picture as source8 in the other
    // depth. It serves as the reference source wherever the blit starts from 8 bits, because those
    // pixels were already rounded once.
    HDC source8As32 = Surface(7, 5, 32);
    BitBlt(source8As32, 0, 0, 7, 5, source8, 0, 0, SRCCOPY);
    for (int i = 0; i < 35; ++i) {
        const COLORREF original = GetPixel(source32, i % 7, i / 7);
        EXPECT_EQ(GetPixel(source8, i % 7, i / 7), Nearest(original));
        EXPECT_EQ(GetPixel(source8As32, i % 7, i / 7), Nearest(original));
    }

    constexpr int kW = 16, kH = 12;
    // Not taken from the program's colours, so on the 8-bit surfaces the untouched pixels may be
    // rounded too. The expected values therefore pass the background through Nearest along with
    // the copied pixels.
    const COLORREF background = RGB(30, 60, 90);
    for (const DepthBlit& c : depthBlits) {
        SCOPED_TRACE(c.name);
        auto blit = [&c](HDC to, HDC from) {
            EXPECT_TRUE(StretchBlt(to, c.x, c.y, c.width, c.height, from, c.sourceX, c.sourceY,
                                   c.sourceWidth, c.sourceHeight, c.rop));
        };
        // Two references are needed: one from the original colours and one from the colours
        // already rounded to the palette.
        HDC reference = Surface(kW, kH, 32, background);
        blit(reference, source32);
        HDC referenceOfPalette = Surface(kW, kH, 32, background);
        blit(referenceOfPalette, source8As32);

        HDC to8 = Surface(kW, kH, 8, background);
        blit(to8, source32);
        HDC from8 = Surface(kW, kH, 32, background);
        blit(from8, source8);
        HDC both8 = Surface(kW, kH, 8, background);
        blit(both8, source8);

        std::vector<COLORREF> nearestOfReference, nearestOfPalette;
        // Rounding comes after the raster operation. For NOTSRCCOPY the colour is inverted first
        // and then matched, so RGB(100, 100, 100) becomes RGB(155, 155, 155) and then its nearest
        // entry. Inverting the palette index instead would fail here.
        for (COLORREF p : All(reference, kW, kH)) nearestOfReference.push_back(Nearest(p));
        for (COLORREF p : All(referenceOfPalette, kW, kH)) nearestOfPalette.push_back(Nearest(p));
        EXPECT_EQ(All(to8, kW, kH), nearestOfReference);
        // Compared without rounding: both surfaces are 32-bit, so the colours from the palette and
        // the background must come through exactly.
        EXPECT_EQ(All(from8, kW, kH), All(referenceOfPalette, kW, kH));
        EXPECT_EQ(All(both8, kW, kH), nearestOfPalette);
    }
}

TEST_F(ShapesDrawing, CopyWithinOneEightBitSurfaceReadsTheSourceAsItWas) {
    std::vector<uint8_t> indexes(8 * 6);
    // 48 pixels times 5 gives indexes 0 to 235, which fit a byte without wrapping, so no two
    // pixels are equal and a pixel read from the wrong place shows up.
    for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = static_cast<uint8_t>(i * 5);
    HDC dc8 = CreateCompatibleDC(nullptr);
    SelectObject(dc8, CreateBitmap(8, 6, 1, 8, indexes.data()));  // 8 wide: rows need no padding
    HDC dc32 = Surface(8, 6, 32);
    BitBlt(dc32, 0, 0, 8, 6, dc8, 0, 0, SRCCOPY);
    // Source and destination overlap: the top-left 4 x 3 pixels are doubled into the area starting
    // at (1, 1), which is also cut off at the right and bottom. Reading pixels that the blit has
    // just written would smear the image. The 32-bit surface does the same stretch and gives the
    // picture to match.
    StretchBlt(dc8, 1, 1, 8, 6, dc8, 0, 0, 4, 3, SRCCOPY);
    StretchBlt(dc32, 1, 1, 8, 6, dc32, 0, 0, 4, 3, SRCCOPY);
    EXPECT_EQ(All(dc8, 8, 6), All(dc32, 8, 6));
}

TEST_F(ShapesDrawing, BackupCopyOfAGeneratedSurfaceIsExact) {
    HDC surface = Surface(2048, 1024, 8);
    HDC backup = Surface(2048, 1024, 8);
    SelectObject(surface, CreatePen(PS_SOLID, 5, RGB(170, 170, 170)));
    // Both ends lie outside the 2048-pixel width, so the line crosses the surface from edge to
    // edge and is clipped on the way.
    const POINT road[] = {{-10, 3}, {2100, 1000}};
    Polyline(surface, road, 2);
    EXPECT_TRUE(BitBlt(backup, 0, 0, 2048, 1024, surface, 0, 0, SRCCOPY));
    // Compares the stored palette indexes and not the colours, so the copy must keep each byte as
    // it is.
    EXPECT_EQ(*backup->indexes, *surface->indexes);
    // Wiping the surface first makes sure the restore has to bring back each pixel; otherwise a
    // copy that did nothing would pass. WHITENESS reads no source, hence the null context.
    BitBlt(surface, 0, 0, 2048, 1024, nullptr, 0, 0, WHITENESS);
    EXPECT_TRUE(BitBlt(surface, 0, 0, 2048, 1024, backup, 0, 0, SRCCOPY));
    EXPECT_EQ(*backup->indexes, *surface->indexes);
    // The height of the line at x = 1024 by integer division: 1034 * 997 / 2110 is 488, plus 3
    // gives y = 491. The exact height is about 491.6, and the five-pixel pen covers both.
    EXPECT_EQ(GetPixel(surface, 1024, 3 + (1024 + 10) * 997 / 2110), RGB(170, 170, 170));
}

// ---- CreateBitmap

TEST_F(ShapesDrawing, CreateBitmapMakesEightAndThirtyTwoBitBitmaps) {
    struct Case {
        int width, height;
        UINT bits;
        LONG widthBytes;
    };
    // Rows of 8-bit pixels are padded to an even number of bytes, so 3 pixels take 4, while 5
    // pixels of 32 bits take 20.
    for (Case c : {Case{2048, 1024, 8, 2048}, Case{3, 2, 8, 4}, Case{5, 1, 32, 20}}) {
        SCOPED_TRACE(c.width);
        BITMAP record{};
        HBITMAP bitmap = CreateBitmap(c.width, c.height, 1, c.bits, nullptr);
        // ASSERT, since the fields below mean nothing unless GetObjectW reports that it filled the
        // whole record.
        ASSERT_EQ(GetObjectW(bitmap, sizeof record, &record), static_cast<int>(sizeof record));
        EXPECT_EQ(record.bmWidth, c.width);
        EXPECT_EQ(record.bmHeight, c.height);
        EXPECT_EQ(record.bmBitsPixel, c.bits);
        EXPECT_EQ(record.bmWidthBytes, c.widthBytes);
        EXPECT_TRUE(DeleteObject(bitmap));
    }

    // Initial bits: rows of indexes padded to even lengths, or 0x00RRGGBB words.
    uint8_t yellow = 0, grey = 0;
    for (int i = 0; i < 256; ++i) {
        // The indexes are looked up by colour, so the test does not depend on where these two
        // entries stand in the palette.
        if (platform::kPalette[i] == 0xFFFF00) yellow = static_cast<uint8_t>(i);
        if (platform::kPalette[i] == 0x646464) grey = static_cast<uint8_t>(i);
    }
    // Two rows of three pixels, each followed by one padding byte, 99. If the padding were read as
    // a pixel, the second row would start one place too early. Index 0 must be black for the
    // expected picture to hold.
    const uint8_t indexes[] = {yellow, 0, grey, 99, grey, yellow, 0, 99};
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, CreateBitmap(3, 2, 1, 8, indexes));
    EXPECT_EQ(All(dc, 3, 2),
              (std::vector<COLORREF>{kYellow, kBlack, kGrey, kGrey, kYellow, kBlack}));
    // Red is in the high byte here and in the low byte of kRed, so a missing swap would give blue
    // for the first pixel.
    const uint32_t words[] = {0xFF0000, 0x00FF00};
    SelectObject(dc, CreateBitmap(2, 1, 1, 32, words));
    EXPECT_EQ(All(dc, 2, 1), (std::vector<COLORREF>{kRed, RGB(0, 255, 0)}));
}

TEST_F(ShapesDrawing, CreateBitmapRefusesWhatItCannotMake) {
    struct Case {
        const char* name;
        int width, height;
        UINT planes, bits;
    };
    // Each case breaks one rule: positive sides, one plane, 8 or 32 bits a pixel, and a limit on
    // memory. 32768 x 32768 at 8 bits is 1 GiB. In the last case the byte count is just under 2 to
    // the 64th, too large for a signed 64-bit product, so the size check must not wrap round to a
    // small number.
    const Case cases[] = {
        {"NoWidth", 0, 10, 1, 8},
        {"NegativeHeight", 10, -1, 1, 8},
        {"TwoPlanes", 10, 10, 2, 8},
        {"FourBits", 10, 10, 1, 4},
        {"TwentyFourBits", 10, 10, 1, 24},
        {"BeyondTheBitmapMemory", 32768, 32768, 1, 8},
        {"LargestSidesBeyondIt", INT_MAX, INT_MAX, 1, 32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CreateBitmap(c.width, c.height, c.planes, c.bits, nullptr), nullptr) << c.name;
    }
}

// What the handheld edition does with a surface whose bitmap could not be made: the context
// keeps the stock bitmap that all new contexts share, and drawing on it changes nothing.
TEST_F(ShapesDrawing, DrawingOnAContextWithoutABitmapOfItsOwnChangesNothing) {
    HDC dc = CreateCompatibleDC(nullptr);
    // CreateBitmap gives null for a size of zero, and selecting null fails and leaves the context
    // with the bitmap it had.
    EXPECT_EQ(SelectObject(dc, CreateBitmap(0, 0, 1, 8, nullptr)), nullptr);
    SelectObject(dc, CreatePen(PS_SOLID, 3, kRed));
    // The shapes below are placed over pixel (0, 0), the one that is read at the end.
    const POINT line[] = {{0, 0}, {1, 0}};
    EXPECT_TRUE(Polyline(dc, line, 2));
    EXPECT_TRUE(Rectangle(dc, -1, -1, 2, 2));
    RECT box{0, 0, 10, 10};
    SetTextColor(dc, kRed);
    DrawTextW(dc, u"W", -1, &box, 0);
    BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS);
    // A fresh context shows the shared bitmap, which must still be white. Had the red line or the
    // BLACKNESS blit landed on it, later contexts would start out with the damage.
    EXPECT_EQ(GetPixel(CreateCompatibleDC(nullptr), 0, 0), kWhite);
}

// ---- Pens and lines

struct LineCase {
    const char* name;
    int width;
    POINT from, to;
    // Ten rows of twelve characters, the size of the surface each case is drawn on, so the string
    // index is x and the array index is y.
    std::array<const char*, 10> expected;  // 12 x 10, '#' the pen
};

// At width 1 the end point is left out, so drawing from 2 to 9 fills 2 to 8 and drawing back from
// 9 to 2 fills 9 to 3. Wider pens stamp their footprint at both ends. The last two cases need
// 64-bit arithmetic: INT_MAX - INT_MIN does not fit in an int.
const LineCase lineCases[] = {
    {"ThinHorizontalStopsBeforeTheLastPoint",
     1,
     {2, 4},
     {9, 4},
     {"............", "............", "............", "............", "..#######...",
      "............", "............", "............", "............", "............"}},
    {"ThinBackwardsStopsBeforeTheLastPoint",
     1,
     {9, 4},
     {2, 4},
     {"............", "............", "............", "............", "...#######..",
      "............", "............", "............", "............", "............"}},
    {"ThinVertical",
     1,
     {5, 1},
     {5, 8},
     {"............", ".....#......", ".....#......", ".....#......", ".....#......",
      ".....#......", ".....#......", ".....#......", "............", "............"}},
    {"ThinDiagonal",
     1,
     {1, 1},
     {8, 8},
     {"............", ".#..........", "..#.........", "...#........", "....#.......",
      ".....#......", "......#.....", ".......#....", "............", "............"}},
    {"ThinShallowRoundsHalfUp",
     1,
     {1, 1},
     {11, 4},
     {"............", ".##.........", "...###......", "......####..", "..........#.",
      "............", "............", "............", "............", "............"}},
    {"ThinToItselfDrawsNothing",
     1,
     {5, 5},
     {5, 5},
     {"............", "............", "............", "............", "............",
      "............", "............", "............", "............", "............"}},
    {"TwoHorizontalReachesUpAndLeft",
     2,
     {3, 4},
     {8, 4},
     {"............", "............", "............", "..#######...", "..#######...",
      "............", "............", "............", "............", "............"}},
    {"TwoVertical",
     2,
     {4, 2},
     {4, 7},
     {"............", "...##.......", "...##.......", "...##.......", "...##.......",
      "...##.......", "...##.......", "...##.......", "............", "............"}},
    {"TwoDiagonal",
     2,
     {3, 3},
     {6, 6},
     {"............", "............", "..##........", "..###.......", "...###......",
      "....###.....", ".....##.....", "............", "............", "............"}},
    {"FiveHorizontalHasRoundEnds",
     5,
     {3, 4},
     {8, 4},
     {"............", "............", "..########..", ".##########.", ".##########.",
      ".##########.", "..########..", "............", "............", "............"}},
    {"FiveVertical",
     5,
     {5, 2},
     {5, 7},
     {"....###.....", "...#####....", "...#####....", "...#####....", "...#####....",
      "...#####....", "...#####....", "...#####....", "...#####....", "....###....."}},
    {"FiveDiagonal",
     5,
     {4, 3},
     {6, 5},
     {"............", "...###......", "..#####.....", "..######....", "..#######...",
      "...######...", "....#####...", ".....###....", "............", "............"}},
    {"FiveToItselfIsADisc",
     5,
     {5, 5},
     {5, 5},
     {"............", "............", "............", "....###.....", "...#####....",
      "...#####....", "...#####....", "....###.....", "............", "............"}},
    {"ThinFarEndsAreClipped",
     1,
     {INT_MIN, INT_MIN},
     {INT_MAX, INT_MAX},
     {"#...........", ".#..........", "..#.........", "...#........", "....#.......",
      ".....#......", "......#.....", ".......#....", "........#...", ".........#.."}},
    {"FiveFarEndsAreClipped",
     5,
     {-1000000000, 8},
     {2000000000, 8},
     {"............", "............", "............", "............", "............",
      "............", "############", "############", "############", "############"}},
};

TEST_F(ShapesDrawing, PensDrawTheirPixelsAtEachWidth) {
    for (UINT bits : {8u, 32u}) {
        for (const LineCase& c : lineCases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << bits << " bits");
            HDC dc = Surface(12, 10, bits);
            // Yellow is a palette entry, so one expected picture serves both depths with an exact
            // colour match.
            SelectObject(dc, CreatePen(PS_SOLID, c.width, kYellow));
            const POINT points[] = {c.from, c.to};
            EXPECT_TRUE(Polyline(dc, points, 2));
            EXPECT_EQ(Picture(dc, 12, 10, kYellow),
                      std::vector<std::string>(c.expected.begin(), c.expected.end()));
        }
    }
}

// The documented rule by brute force: the thin run, then every footprint pixel around it.
Pixels LineModel(POINT a, POINT b, int width, int surfaceWidth, int surfaceHeight) {
    // Widened before the subtraction, because the difference of two int coordinates can overflow
    // an int.
    const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    // The run steps one pixel at a time along the longer axis, so it has no gaps; a 45-degree line
    // counts as running along x.
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy);
    const int64_t minor = xMajor ? std::llabs(dy) : std::llabs(dx);
    // The thin pen stops one step before the end and wider pens include it. A line to itself has
    // major 0, so last is -1 and nothing is drawn at width 1, while a wider pen stamps one
    // footprint.
    const int64_t last = width == 1 ? major - 1 : major;
    // An even pen has its centre between pixels, so its offsets count from half a pixel. Offsets
    // are doubled below to stay in integers: for width 2 only -1 and 0 pass in each direction, a 2
    // x 2 block reaching up and left of the run.
    const int o = width % 2 == 0 ? 1 : 0;
    Pixels pixels;
    for (int64_t i = 0; i <= last; ++i) {
        // Adding major before dividing by 2 * major rounds to the nearest step, with halves going
        // up. From (1, 1) to (11, 4), step 5 gives (2 * 5 * 3 + 10) / 20 = 2, so 1.5 becomes 2 and
        // the pixel is (6, 3). The test for major 0 avoids a division by zero when both ends are
        // one point.
        const int64_t along = i, across = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
        // The sign is put on after rounding, so a half step moves away from the starting point in
        // either direction. Rounding a negative offset directly would make lines going up or left
        // differ from their mirror images.
        const int64_t x = a.x + (dx < 0 ? -1 : 1) * (xMajor ? along : across);
        const int64_t y = a.y + (dy < 0 ? -1 : 1) * (xMajor ? across : along);
        for (int ox = -width; ox <= width; ++ox) {
            for (int oy = -width; oy <= width; ++oy) {
                // Keeps offsets within a circle of the pen's width, measured in half pixels. For
                // width 5, (2, 1) gives 16 + 4 = 20, within 25, and (2, 2) gives 32, outside,
                // which leaves the rounded corners.
                if ((2 * ox + o) * (2 * ox + o) + (2 * oy + o) * (2 * oy + o) > width * width) {
                    continue;
                }
                // Clipping happens per pixel, after the run is worked out on the unclipped ends,
                // so an end outside the surface does not shift the pixels inside it.
                if (x + ox >= 0 && x + ox < surfaceWidth && y + oy >= 0 && y + oy < surfaceHeight) {
                    pixels.insert({static_cast<int>(x + ox), static_cast<int>(y + oy)});
                }
            }
        }
    }
    return pixels;
}

double DistanceToSegment(double px, double py, POINT a, POINT b) {
    const double vx = b.x - a.x, vy = b.y - a.y;
    // Despite its name this is the squared length, which is the right divisor for the projection
    // below. It is zero when both ends coincide, and then the distance to that point is returned.
    const double length = vx * vx + vy * vy;
    double t = length == 0 ? 0 : ((px - a.x) * vx + (py - a.y) * vy) / length;
    // Holds the projection within the segment, so points past an end are measured to that end and
    // not to the endless line.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x + t * vx), py - (a.y + t * vy));
}

TEST_F(ShapesDrawing, LinesInEveryDirectionAndAcrossTheEdgesFollowTheRule) {
    constexpr int kW = 24, kH = 20;
    uint32_t seed = 99;
    auto next = [&seed](int low, int high) {
        seed = seed * 1664525u + 1013904223u;
        // Both bounds are included: next(-12, 36) picks one of 49 values.
        return low + static_cast<int>((seed >> 8) % static_cast<uint32_t>(high - low + 1));
    };
    // Widths 1 to 6 take in the thin pen and several odd and even footprints, with 150 lines for
    // each.
    for (int width = 1; width <= 6; ++width) {
        for (int n = 0; n < 150; ++n) {
            // Ends fall up to 12 pixels outside each side, so many lines cross an edge and some
            // miss the surface. Braces evaluate next from left to right, which keeps the sequence
            // the same with any compiler.
            const POINT a{next(-12, kW + 12), next(-12, kH + 12)};
            const POINT b{next(-12, kW + 12), next(-12, kH + 12)};
            SCOPED_TRACE(testing::Message() << "width " << width << " (" << a.x << ", " << a.y
                                            << ") to (" << b.x << ", " << b.y << ")");
            HDC dc = Surface(kW, kH, n % 2 == 0 ? 8 : 32);
            SelectObject(dc, CreatePen(PS_SOLID, width, kWhite));
            const POINT points[] = {a, b};
            Polyline(dc, points, 2);
            const Pixels drawn = PixelsOf(dc, kW, kH, kWhite);
            // ASSERT ends the test at the first differing line, as the comparisons that follow
            // would only repeat the failure pixel by pixel.
            ASSERT_EQ(drawn, LineModel(a, b, width, kW, kH));

            // An odd pen covers what lies well inside half its width of the segment, and
            // nothing farther than half its width plus the half pixel the run may stray.
            if (width % 2 == 0) continue;
            // Even pens are left out because their footprint sits half a pixel up and left of the
            // run, so distances to the segment would be lopsided.
            const double half = width / 2.0;
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    const double d = DistanceToSegment(x, y, a, b);
                    const bool covered = drawn.count({x, y}) != 0;
                    // The 1.2 leaves room for the half pixel of stray and for the jagged edge of
                    // the disc. At width 5 a pixel within 1.3 of the segment must be covered, and
                    // none farther than 3.0 may be.
                    if (width > 1 && d <= half - 1.2) {
                        EXPECT_TRUE(covered) << x << ", " << y;
                    }
                    if (covered) {
                        EXPECT_LE(d, half + 0.5) << x << ", " << y;
                    }
                }
            }
        }
    }
}

TEST_F(ShapesDrawing, PolylineDrawsEachSegmentAndRefusesTooFewPoints) {
    HDC dc = Surface(12, 10, 8);
    SelectObject(dc, CreatePen(PS_SOLID, 1, kWhite));
    // The corner pixel (6, 1) is left out by the first segment and drawn as the start of the
    // second, so it appears once and the outline has no hole.
    const POINT corner[] = {{1, 1}, {6, 1}, {6, 5}};
    EXPECT_TRUE(Polyline(dc, corner, 3));
    EXPECT_EQ(
        Picture(dc, 12, 4, kWhite),
        (std::vector<std::string>{"............", ".######.....", "......#.....", "......#....."}));
    EXPECT_EQ(GetPixel(dc, 6, 5), kBlack);  // the last point
    EXPECT_FALSE(Polyline(dc, corner, 1));
    EXPECT_FALSE(Polyline(dc, nullptr, 2));
    // A deleted context's handle is passed on purpose: the call has to recognise it and return
    // false.
    HDC gone = Surface(4, 4, 8);
    DeleteDC(gone);
    EXPECT_FALSE(Polyline(gone, corner, 2));
}

TEST_F(ShapesDrawing, PensAreSelectedReturnedAndDeleted) {
    HDC dc = Surface(12, 10, 32, kWhite);
    const POINT line[] = {{0, 0}, {4, 0}};
    Polyline(dc, line, 2);  // the stock pen: black, one pixel
    // Five columns are shown so that the undrawn last point at x = 4 is in the picture, still
    // white.
    EXPECT_EQ(Picture(dc, 5, 2, kBlack), (std::vector<std::string>{"####-", "-----"}));

    HPEN red = CreatePen(PS_SOLID, 2, kRed);
    HPEN grey = CreatePen(PS_SOLID, 1, kGrey);
    ASSERT_NE(red, nullptr);
    HGDIOBJ stock = SelectObject(dc, red);
    ASSERT_NE(stock, nullptr);
    // SelectObject returns the object it replaces, which is how a caller learns what to put back
    // later.
    EXPECT_EQ(SelectObject(dc, grey), red);
    // Selecting null returns null and changes nothing; the grey line drawn below shows that the
    // pen is still selected.
    EXPECT_EQ(SelectObject(dc, nullptr), nullptr);  // a pen that could not be made
    EXPECT_EQ(CreatePen(1, 1, kRed), nullptr);      // dashed: not made
    const POINT second[] = {{0, 5}, {4, 5}};
    Polyline(dc, second, 2);
    EXPECT_EQ(GetPixel(dc, 0, 5), kGrey);  // the grey pen stayed

    // A pen held by a context is not deleted; the screen's context takes pens too.
    EXPECT_FALSE(DeleteObject(grey));
    // Red can go because selecting grey released it from the context.
    EXPECT_TRUE(DeleteObject(red));
    HDC screen = GetDC(nullptr);
    // From here the same pen moves to the screen's context. It can be deleted only once both
    // contexts have let go of it.
    EXPECT_EQ(SelectObject(dc, stock), grey);
    EXPECT_NE(SelectObject(screen, grey), nullptr);
    EXPECT_FALSE(DeleteObject(grey));
    EXPECT_EQ(SelectObject(screen, stock), grey);
    EXPECT_TRUE(DeleteObject(grey));
    // A second delete of the same handle fails, and selecting it fails as well, leaving the stock
    // pen in place.
    EXPECT_FALSE(DeleteObject(grey));
    EXPECT_EQ(SelectObject(dc, grey), nullptr);
    // The call reports success but the pen stays usable, as the selection on the next line shows.
    EXPECT_TRUE(DeleteObject(stock));  // kept, as stock objects are
    EXPECT_EQ(SelectObject(dc, stock), stock);

    // Widths below 1 draw as 1.
    HDC thin = Surface(6, 3, 8);
    // Zero and negative widths each get a row and a colour of their own: white for 0 on row 1 and
    // red for -4 on row 2, both one pixel high and both stopping before x = 5.
    SelectObject(thin, CreatePen(PS_SOLID, 0, kWhite));
    const POINT across[] = {{0, 1}, {5, 1}};
    Polyline(thin, across, 2);
    SelectObject(thin, CreatePen(PS_SOLID, -4, kRed));
    const POINT below[] = {{0, 2}, {5, 2}};
    Polyline(thin, below, 2);
    EXPECT_EQ(Picture(thin, 6, 3, kRed), (std::vector<std::string>{"......", "-----.", "#####."}));
}

TEST_F(ShapesDrawing, TheScreenHearsOfLinesDrawnOnIt) {
    // Counts the notifications, so the test can tell a line that touched the screen from one that
    // did not.
    class Counting : public testing_support::FakeFrontEnd {
      public:
        int updates = 0;
        void ScreenUpdated() override { ++updates; }
    } counting;
    platform::SetFrontEnd(&counting);
    platform::SetScreenSize(40, 30);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"LINES";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, u"LINES", u"", WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr,
                                  nullptr, nullptr);
    HDC screen = GetDC(window);
    // Wholly above and to the left of the window, so no pixel changes and no update may be
    // reported.
    const POINT outside[] = {{-10, -5}, {-2, -5}};
    Polyline(screen, outside, 2);
    ReleaseDC(window, screen);
    EXPECT_EQ(counting.updates, 0);
    screen = GetDC(window);
    const POINT inside[] = {{1, 1}, {20, 10}};
    Polyline(screen, inside, 2);
    ReleaseDC(window, screen);
    EXPECT_EQ(counting.updates, 1);
    // The screen is 40 pixels wide, so (1, 1) is at index 41. The stock pen is black, and screen
    // pixels carry 0xFF in their top byte.
    EXPECT_EQ((*platform::Screen().pixels)[1 * 40 + 1], 0xFF000000u);
}

// ---- Rectangles

struct RectangleCase {
    const char* name;
    int penWidth;
    // The right and bottom coordinates are exclusive: 2, 2, 8, 6 covers columns 2 to 7 and rows 2
    // to 5.
    int left, top, right, bottom;
    std::array<const char*, 10> expected;  // '#' the pen, '-' the white inside
};

// A wide pen spreads to both sides of the outline. In the case 3, 2, 9, 8 the outline runs along
// columns 3 to 8 and rows 2 to 7, so the three-pixel pen covers columns 2 to 9 and rows 1 to 8 and
// leaves a 2 x 2 white inside. Equal left and right draw nothing at all, not even the outline.
const RectangleCase rectangleCases[] = {
    {"RightAndBottomEdgesExclusive",
     1,
     2,
     2,
     8,
     6,
     {"............", "............", "..######....", "..#----#....", "..#----#....",
      "..######....", "............", "............", "............", "............"}},
    {"SwappedCornersPutInOrder",
     1,
     8,
     6,
     2,
     2,
     {"............", "............", "..######....", "..#----#....", "..#----#....",
      "..######....", "............", "............", "............", "............"}},
    {"PointMarkAroundFiveFive",
     1,
     5 - 3,
     5 - 3,
     5 + 3,
     5 + 3,
     {"............", "............", "..######....", "..#----#....", "..#----#....",
      "..#----#....", "..#----#....", "..######....", "............", "............"}},
    {"OnePixel",
     1,
     4,
     4,
     5,
     5,
     {"............", "............", "............", "............", "....#.......",
      "............", "............", "............", "............", "............"}},
    {"EmptyDrawsNothing",
     1,
     3,
     3,
     3,
     7,
     {"............", "............", "............", "............", "............",
      "............", "............", "............", "............", "............"}},
    {"WidePenCentredOnTheEdge",
     3,
     3,
     2,
     9,
     8,
     {"............", "..########..", "..########..", "..########..", "..###--###..",
      "..###--###..", "..########..", "..########..", "..########..", "............"}},
    {"ClippedAtTheTopLeft",
     1,
     -2,
     -2,
     4,
     3,
     {"---#........", "---#........", "####........", "............", "............",
      "............", "............", "............", "............", "............"}},
};

TEST_F(ShapesDrawing, RectanglesHaveAPenOutlineAndAWhiteInside) {
    for (UINT bits : {8u, 32u}) {
        for (const RectangleCase& c : rectangleCases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << bits << " bits");
            // The surface starts black, so '-' in the picture proves that the inside was filled
            // with white and not left alone.
            HDC dc = Surface(12, 10, bits);
            SelectObject(dc, CreatePen(PS_SOLID, c.penWidth, kRed));
            EXPECT_TRUE(Rectangle(dc, c.left, c.top, c.right, c.bottom));
            EXPECT_EQ(Picture(dc, 12, 10, kRed),
                      std::vector<std::string>(c.expected.begin(), c.expected.end()));
        }
    }
    HDC gone = Surface(4, 4, 8);
    DeleteDC(gone);
    EXPECT_FALSE(Rectangle(gone, 0, 0, 2, 2));
}

// ---- Text

constexpr int kTextW = 120, kTextH = 48;
// A box 50 wide and 15 high, with right and bottom exclusive, too narrow for the road name used
// below.
constexpr RECT kLabel{10, 10, 60, 25};

bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

TEST_F(ShapesDrawing, TextInkLandsOnlyInsideItsRectangle) {
    for (UINT bits : {8u, 32u}) {
        SCOPED_TRACE(bits);
        HDC dc = Surface(kTextW, kTextH, bits);
        SetTextColor(dc, kYellow);
        SetBkMode(dc, TRANSPARENT);
        // DrawTextW takes a rectangle it may write to, so a copy is passed and the constant stays
        // the reference for the checks.
        RECT label = kLabel;
        const int height = DrawTextW(dc, u"Kanchipuram Road", -1, &label, 0);
        EXPECT_GT(height, 8);
        EXPECT_LE(height, 15);  // a line fits the program's label boxes

        int ink = 0;
        for (int y = 0; y < kTextH; ++y) {
            for (int x = 0; x < kTextW; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                if (c == kBlack) continue;
                EXPECT_TRUE(Inside(kLabel, x, y)) << x << ", " << y;
                // Counts pixels of at least half strength, so faint antialiased edges do not make
                // up the required amount of ink.
                if (Red(c) >= 128) ++ink;
                // 8-bit: the text colour only; 32-bit: its antialiased shades over black.
                if (bits == 8) {
                    EXPECT_EQ(c, kYellow);
                }
                // A shade of yellow over black has equal red and green and no blue; anything else
                // would mean a wrong blend or swapped channels.
                EXPECT_TRUE(Red(c) == Green(c) && Blue(c) == 0) << std::hex << c;
            }
        }
        EXPECT_GE(ink, 40);
        // The long text reaches the rectangle's right edge and is cut there.
        bool atEdge = false;
        for (int y = kLabel.top; y < kLabel.bottom; ++y) {
            // Four columns are searched, because the cut may fall in a gap between two letters and
            // leave the very last column empty.
            for (int x = kLabel.right - 4; x < kLabel.right; ++x)
                atEdge |= GetPixel(dc, x, y) != kBlack;
        }
        EXPECT_TRUE(atEdge);

        // Without clipping it runs on past the rectangle.
        HDC free = Surface(kTextW, kTextH, bits);
        SetTextColor(free, kYellow);
        // The background mode is left at OPAQUE here, so a white box is drawn as well. The search
        // below looks for exact yellow, which that box cannot supply.
        DrawTextW(free, u"Kanchipuram Road", -1, &label, DT_NOCLIP);
        bool beyond = false;
        for (int y = 0; y < kTextH; ++y) {
            for (int x = kLabel.right; x < kTextW; ++x) beyond |= GetPixel(free, x, y) == kYellow;
        }
        EXPECT_TRUE(beyond);
    }
}

TEST_F(ShapesDrawing, OpaqueTextFillsItsBoxAndTransparentTextDoesNot) {
    struct Case {
        const char* name;
        int mode;
        bool setColour;
        COLORREF expected;  // the background inside the text's box
    };
    const Case cases[] = {
        {"Transparent", TRANSPARENT, false, kGrey},
        {"OpaqueOnWhiteByDefault", OPAQUE, false, kWhite},
        {"OpaqueOnTheBackgroundColour", OPAQUE, true, RGB(0, 0, 255)},
    };
    for (UINT bits : {8u, 32u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << bits << " bits");
            HDC dc = Surface(kTextW, kTextH, bits, kGrey);
            if (c.mode == TRANSPARENT) {
                // Returns the mode before the change, which also shows that a new context starts
                // out OPAQUE.
                EXPECT_EQ(SetBkMode(dc, c.mode), OPAQUE);
            }
            if (c.setColour) {
                // The returned white is the default background colour that the second case relies
                // on.
                EXPECT_EQ(SetBkColor(dc, RGB(0, 0, 255)), kWhite);
            }
            SetTextColor(dc, kRed);
            RECT label = kLabel;
            const int height = DrawTextW(dc, u"Ti", -1, &label, 0);
            // The top-left corner lies above every glyph, in the box; far right is past "Ti".
            EXPECT_EQ(GetPixel(dc, kLabel.left, kLabel.top), c.expected);
            EXPECT_EQ(GetPixel(dc, kLabel.left, kLabel.top + height - 1), c.expected);
            // The opaque box is as wide as the text and not as the rectangle, so the far right
            // must keep the grey it was painted with.
            EXPECT_EQ(GetPixel(dc, kLabel.right - 1, kLabel.top), kGrey);
            EXPECT_FALSE(PixelsOf(dc, kTextW, kTextH, kRed).empty());
            for (int y = 0; y < kTextH; ++y) {
                for (int x = 0; x < kTextW; ++x) {
                    if (!Inside(kLabel, x, y)) {
                        ASSERT_EQ(GetPixel(dc, x, y), kGrey) << x << ", " << y;
                    }
                }
            }
        }
    }
}

TEST_F(ShapesDrawing, TextBreaksLinesAndReturnsTheirHeight) {
    // Returns the ink as a set of pixels and the height through the last parameter, so two texts
    // can be compared as whole pictures. At 8 bits each ink pixel is exactly the text colour.
    auto draw = [this](const char16_t* text, int count, UINT format, int& height) {
        HDC dc = Surface(kTextW, kTextH, 8);
        SetTextColor(dc, kWhite);
        SetBkMode(dc, TRANSPARENT);
        RECT box{0, 0, kTextW, kTextH};
        height = DrawTextW(dc, text, count, &box, format);
        return PixelsOf(dc, kTextW, kTextH, kWhite);
    };
    int line = 0, two = 0, crlf = 0, single = 0, counted = 0;
    const Pixels a = draw(u"A", -1, 0, line);
    const Pixels ab = draw(u"A\nB", -1, 0, two);
    EXPECT_EQ(draw(u"A\r\nB", -1, 0, crlf), ab);
    EXPECT_EQ(two, 2 * line);
    EXPECT_EQ(crlf, 2 * line);
    bool secondLine = false;
    for (auto [x, y] : ab) {
        if (y < line) {  // the first line is "A"
            // Ink in the first line's rows must belong to "A", so "B" may not reach up into them.
            EXPECT_TRUE(a.count({x, y})) << x << ", " << y;
        }
        secondLine |= y >= line;
    }
    EXPECT_TRUE(secondLine);

    // With DT_SINGLELINE the newline starts no second line: the height is that of one line and no
    // ink lies below it.
    const Pixels oneLine = draw(u"A\nB", -1, DT_SINGLELINE, single);
    EXPECT_EQ(single, line);
    for (auto [x, y] : oneLine) EXPECT_LT(y, line);
    // A count of 1 takes the first character alone, so the picture equals that of "A".
    EXPECT_EQ(draw(u"ABC", 1, 0, counted), a);
    EXPECT_EQ(counted, line);
}

TEST_F(ShapesDrawing, AmpersandUnderlinesTheNextCharacterUnlessNoPrefix) {
    auto draw = [this](const char16_t* text, UINT format) {
        HDC dc = Surface(kTextW, kTextH, 8);
        SetTextColor(dc, kWhite);
        SetBkMode(dc, TRANSPARENT);
        RECT box{4, 4, kTextW, kTextH};
        DrawTextW(dc, text, -1, &box, format);
        return PixelsOf(dc, kTextW, kTextH, kWhite);
    };
    const Pixels plain = draw(u"A", 0);
    const Pixels underlined = draw(u"&A", 0);
    std::set<int> rows, columns;
    for (auto pixel : plain) EXPECT_TRUE(underlined.count(pixel));
    for (auto pixel : underlined) {
        // What remains after removing the glyph's own pixels is the underline.
        if (plain.count(pixel) != 0) continue;
        columns.insert(pixel.first);
        rows.insert(pixel.second);
    }
    EXPECT_EQ(rows.size(), 1u);  // one line under the glyph
    EXPECT_GE(columns.size(), 5u);
    // Distinct columns without a gap number last - first + 1: columns 4 to 10 would have to be 7
    // of them. A broken line has fewer.
    EXPECT_EQ(*columns.rbegin() - *columns.begin() + 1, static_cast<int>(columns.size()));

    const Pixels ampersand = draw(u"&", DT_NOPREFIX);
    EXPECT_FALSE(ampersand.empty());
    // A doubled ampersand stands for one ordinary ampersand, with no underline.
    EXPECT_EQ(draw(u"&&", 0), ampersand);
    EXPECT_NE(draw(u"&A", DT_NOPREFIX), underlined);
}

TEST_F(ShapesDrawing, TextAttributesAndRefusals) {
    HDC dc = Surface(kTextW, kTextH, 8);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    // An unknown mode returns 0 and is not stored; the next call still reports TRANSPARENT as the
    // previous one.
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
    EXPECT_EQ(SetTextColor(dc, RGB(250, 250, 10)), kBlack);
    // The colour comes back as it was set and not as its palette entry, so rounding is left to the
    // drawing.
    EXPECT_EQ(SetTextColor(dc, RGB(250, 250, 10)), RGB(250, 250, 10));

    RECT label = kLabel;
    EXPECT_EQ(DrawTextW(dc, u"", -1, &label, 0), 0);
    EXPECT_EQ(DrawTextW(dc, u"Road", 0, &label, 0), 0);
    EXPECT_EQ(DrawTextW(dc, u"Road", -1, nullptr, 0), 0);
    EXPECT_EQ(DrawTextW(dc, nullptr, -1, &label, 0), 0);
    constexpr UINT kWordBreak = 0x0010;
    // A format flag that is not supported makes the call return 0 and draw nothing, not fall back
    // to plain drawing.
    EXPECT_EQ(DrawTextW(dc, u"Road", -1, &label, kWordBreak), 0);
    // The mode is OPAQUE again by now, so a refused call that had painted so much as its
    // background would leave white pixels here.
    for (COLORREF c : All(dc, kTextW, kTextH)) ASSERT_EQ(c, kBlack);

    // A colour outside the palette draws as its nearest entry on an 8-bit surface.
    EXPECT_GT(DrawTextW(dc, u"Road", -1, &label, 0), 0);
    // RGB(250, 250, 10) is 25 + 25 + 100 = 150 from yellow, its nearest entry.
    EXPECT_FALSE(PixelsOf(dc, kTextW, kTextH, kYellow).empty());

    HDC gone = Surface(4, 4, 8);
    DeleteDC(gone);
    EXPECT_EQ(DrawTextW(gone, u"Road", -1, &label, 0), 0);
    EXPECT_EQ(SetBkMode(gone, OPAQUE), 0);
    EXPECT_EQ(SetTextColor(gone, kRed), CLR_INVALID);
    EXPECT_EQ(GetPixel(gone, 0, 0), CLR_INVALID);
    // The width itself is the first column outside the surface, so both bounds are checked here,
    // one too far right and one too far up.
    EXPECT_EQ(GetPixel(dc, kTextW, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 0, -1), CLR_INVALID);
}

}  // namespace

namespace {

// A font of its own size draws and measures larger, its bold face wider; DT_CALCRECT measures
// what the same text draws, and draws nothing.
TEST_F(ShapesDrawing, FontsOfASizeMeasureWhatTheyDrawAndComeBackOnDeselection) {
    constexpr int kW = 300, kH = 60;
    struct Drawn {
        RECT extent;
        int height;
        Pixels ink;
    };
    // Measures and then draws the same text on a fresh surface with the font given, or with the
    // default font for null, and puts the previous font back so that the caller can delete its
    // own.
    auto draw = [this](HFONT font) {
        HDC dc = Surface(kW, kH, 32);
        SetTextColor(dc, kWhite);
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
        Drawn drawn{{0, 0, 0, 0}, 0, {}};
        // The rectangle starts empty and DT_CALCRECT writes the size of the text into it.
        // Measuring comes before drawing, so the surface must still be blank on the next line.
        DrawTextW(dc, u"43.4 km/h", -1, &drawn.extent, DT_SINGLELINE | DT_CALCRECT);
        EXPECT_TRUE(PixelsOf(dc, kW, kH, kWhite).empty()) << "DT_CALCRECT draws nothing";
        RECT box{0, 0, kW, kH};
        drawn.height = DrawTextW(dc, u"43.4 km/h", -1, &box, DT_SINGLELINE);
        drawn.ink = PixelsOf(dc, kW, kH, kWhite);
        if (font != nullptr) {
            EXPECT_FALSE(DeleteObject(font)) << "a selected font stays";
            // Returning the same handle shows that the refused DeleteObject left the font
            // selected.
            EXPECT_EQ(SelectObject(dc, previous), font);
        }
        return drawn;
    };
    const LOGFONTW large{-24, FW_NORMAL};
    const LOGFONTW bold{-24, FW_BOLD};
    HFONT largeFont = CreateFontIndirectW(&large);
    HFONT boldFont = CreateFontIndirectW(&bold);
    ASSERT_NE(largeFont, nullptr);
    ASSERT_NE(boldFont, nullptr);
    // A height of zero is refused, so the caller gets null and not a font of some default size.
    const LOGFONTW none{0, FW_NORMAL};
    EXPECT_EQ(CreateFontIndirectW(&none), nullptr);

    const Drawn small = draw(nullptr);
    const Drawn big = draw(largeFont);
    const Drawn wide = draw(boldFont);
    EXPECT_EQ(small.extent.bottom, small.height);
    EXPECT_EQ(small.height, 14);  // the default font's line
    // The lower bounds are loose on purpose: with a 14-pixel default line the large font must
    // exceed 26, which leaves room for rounding in the glyph measures.
    EXPECT_GT(big.height, 2 * small.height - 2);
    EXPECT_GT(big.extent.right, 2 * small.extent.right - 4);
    EXPECT_GT(wide.extent.right, big.extent.right);
    for (const Drawn* d : {&small, &big, &wide}) {
        int right = 0;
        // One is added because the extent's right edge is exclusive: ink in column 99 needs a
        // width of 100.
        for (auto [x, y] : d->ink) right = std::max(right, x + 1);
        EXPECT_LE(right, d->extent.right);          // the ink lies within the measure
        EXPECT_GT(right, d->extent.right * 7 / 8);  // and reaches near its end
    }
    // Deselected, the context draws with the default font again.
    EXPECT_EQ(draw(nullptr).ink, small.ink);
    // Succeeds because draw has already taken the fonts out of their contexts.
    EXPECT_TRUE(DeleteObject(largeFont));
    EXPECT_TRUE(DeleteObject(boldFont));
}

}  // namespace
