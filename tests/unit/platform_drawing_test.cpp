// Bitmaps, memory drawing contexts, fills and stretched copies, checked pixel by pixel.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/drawing/drawing_objects.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "tests/unit/fake_frontend.h"

namespace {

// Pixels are written as characters: source pixels 'a' to 'l', their inverses 'A' to 'L',
// '.' the grey the destination starts with, '-' white, '#' black.
constexpr uint32_t kGrey = 0xFF808080u;
// Glyph tests grey, white and black before it looks for letters, and none of the three equals a
// letter or an inverted letter, so a character names one value.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
// Only the red byte varies: 'a' is 0xFF100000 and 'l' (i = 11) is 0xFFC00000. Red stays below 0xFF
// up to i = 14, so twelve letters fit without spilling into alpha.
constexpr uint32_t Letter(int i) {
    return 0xFF000000u | (static_cast<uint32_t>(0x10 * (i + 1)) << 16);
}

// The inverse flips red, green and blue but keeps alpha: 'a' 0xFF100000 becomes 'A' 0xFFEFFFFF.
// That is the form the NOTSRCCOPY cases expect. A '?' in a failure message means a value outside
// the palette, for instance one whose alpha was lost or flipped too.
char Glyph(uint32_t pixel) {
    if (pixel == kGrey) return '.';
    if (pixel == kWhite) return '-';
    if (pixel == kBlack) return '#';
    for (int i = 0; i < 12; ++i) {
        if (pixel == Letter(i)) return static_cast<char>('a' + i);
        if (pixel == (Letter(i) ^ 0x00FFFFFFu)) return static_cast<char>('A' + i);
    }
    return '?';
}

// Pixels lie row after row from the top with no padding, so (x, y) is at y * width + x. One string
// per row lets a failed comparison print both pictures as text.
std::vector<std::string> Picture(const DrawingContext* dc) {
    std::vector<std::string> rows;
    for (int y = 0; y < dc->height; ++y) {
        std::string row;
        for (int x = 0; x < dc->width; ++x) row += Glyph((*dc->pixels)[y * dc->width + x]);
        rows.push_back(row);
    }
    return rows;
}

// 4 x 3:  a b c d / e f g h / i j k l
constexpr std::array<uint32_t, 12> kSourcePixels = {Letter(0), Letter(1), Letter(2),  Letter(3),
                                                    Letter(4), Letter(5), Letter(6),  Letter(7),
                                                    Letter(8), Letter(9), Letter(10), Letter(11)};
const std::vector<uint32_t> kGreyPixels(8 * 6, kGrey);
const std::vector<uint32_t> kSquarePixels(6 * 6, kGrey);
// One pixel short of the 2 x 2 that kBroken claims, so that LoadBitmapW has a resource to refuse.
const std::vector<uint32_t> kBrokenPixels(3, kGrey);

// 40 x 40, each pixel naming its own position.
constexpr uint32_t ImagePixel(int x, int y) {
    // x goes in the green byte and y in the blue one, so (5, 7) is 0xFF000507 and a shift by one
    // column or row changes the value. Both coordinates must stay below 256. Position (0, 0) gives
    // 0xFF000000, which is also kBlack.
    return 0xFF000000u | static_cast<uint32_t>(x << 8) | static_cast<uint32_t>(y);
}
// Built at compile time by a lambda called on the spot, in the same y * width + x order that
// Picture reads.
constexpr auto kImagePixels = [] {
    std::array<uint32_t, 40 * 40> pixels{};
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) pixels[y * 40 + x] = ImagePixel(x, y);
    }
    return pixels;
}();

// These ids reach LoadBitmapW through MAKEINTRESOURCEW. The load test uses 99 as an id that is
// absent, so keep that number free.
constexpr UINT kSource = 1, kGreyCanvas = 2, kSquare = 3, kBroken = 4, kImage = 5;
// Id, width, height, pixels. For the well-formed entries the pixel count must equal width times
// height; kBroken alone departs from that.
const BitmapResource bitmaps[] = {
    {kSource, 4, 3, kSourcePixels}, {kGreyCanvas, 8, 6, kGreyPixels},
    {kSquare, 6, 6, kSquarePixels}, {kBroken, 2, 2, kBrokenPixels},
    {kImage, 40, 40, kImagePixels},
};
// The tests pass the address of this object as the module handle, so it has to live as long as
// they do.
const ResourceModule module = {{}, {}, bitmaps};

class CountingFrontEnd : public testing_support::FakeFrontEnd {
  public:
    int screenUpdates = 0;
    // Counted rather than flagged, so a test can tell one notification too many from none.
    void ScreenUpdated() override { ++screenUpdates; }
};

// A window procedure is a plain function with no pointer to the fixture, hence a global. It
// carries over between tests: one that reads it sets it to 0 first.
int paints = 0;

// Counts paints and never validates, as the map view does while a map is loaded.
LRESULT CountPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        // Returning without BeginPaint leaves the window invalid, so the next UpdateWindow sends
        // WM_PAINT again. BeginPaintValidatesAndGetDcDoesNot depends on this to see who validated
        // the window.
        ++paints;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class Drawing : public ::testing::Test {
  protected:
    // The platform holds state outside the fixture, so it is reset around each test. frontEnd is a
    // member and therefore still exists when TearDown runs.
    void SetUp() override { testing_support::ResetAll(frontEnd); }
    void TearDown() override { platform::ResetPlatform(); }

    // A memory context holding a fresh copy of bitmap `id`.
    HDC Context(UINT id) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = LoadBitmapW(&module, MAKEINTRESOURCEW(id));
        EXPECT_NE(bitmap, nullptr);
        // SelectObject returns the bitmap that was selected before, and a new context already
        // holds one, so null here means a refusal. The checks are EXPECT, not ASSERT, because
        // ASSERT needs a function that returns void.
        EXPECT_NE(SelectObject(dc, bitmap), nullptr);
        return dc;
    }

    CountingFrontEnd frontEnd;
};

// Chooses the function under test: BitBlt takes one size for both sides, StretchBlt takes a second
// size for the source.
enum class Call { Stretch, Bit };

struct BlitCase {
    const char* name;
    Call call;
    // The destination rectangle. Position may be negative or reach past the canvas, which clips
    // the drawing; a zero or negative size draws nothing.
    int x, y, width, height;
    int sourceX, sourceY, sourceWidth, sourceHeight;  // BitBlt: the size is the destination's
    DWORD rop;
    // Six rows of eight characters, the whole kGreyCanvas, so a pixel written outside the intended
    // area fails the case too.
    std::array<const char*, 6> expected;
};

// The expected pictures map the centre of a destination pixel back to the source: column =
// floor((2 * dx + 1) * sourceWidth / (2 * width)), and likewise for rows. From 4 columns to 3, dx
// 0, 1, 2 give 4/6, 12/6, 20/6, so columns 0, 2, 3 or "acd"; from 4 to 2 they are 1 and 3.
// Clipping must not change dx: at double size from x = -3, canvas column 0 is dx 3, source column
// 1, hence "fgghh". Where the mapped source pixel lies outside the source, the grey stays.
const BlitCase blitCases[] = {
    {"OneToOne",
     Call::Stretch,
     1,
     1,
     4,
     3,
     0,
     0,
     4,
     3,
     SRCCOPY,
     {"........", ".abcd...", ".efgh...", ".ijkl...", "........", "........"}},
    {"BitBltCopiesOneToOne",
     Call::Bit,
     3,
     2,
     4,
     3,
     0,
     0,
     0,
     0,
     SRCCOPY,
     {"........", "........", "...abcd.", "...efgh.", "...ijkl.", "........"}},
    {"DoubleSizeRepeatsEachPixelTwice",
     Call::Stretch,
     0,
     0,
     8,
     6,
     0,
     0,
     4,
     3,
     SRCCOPY,
     {"aabbccdd", "aabbccdd", "eeffgghh", "eeffgghh", "iijjkkll", "iijjkkll"}},
    {"HalfSizeTakesEverySecondPixel",
     Call::Stretch,
     0,
     0,
     2,
     1,
     0,
     0,
     4,
     2,
     SRCCOPY,
     {"fh......", "........", "........", "........", "........", "........"}},
    {"OddRatioTakesTheNearestCentre",
     Call::Stretch,
     0,
     0,
     3,
     2,
     0,
     0,
     4,
     3,
     SRCCOPY,
     {"acd.....", "ikl.....", "........", "........", "........", "........"}},
    {"InvertedCopy",
     Call::Stretch,
     0,
     0,
     4,
     3,
     0,
     0,
     4,
     3,
     NOTSRCCOPY,
     {"ABCD....", "EFGH....", "IJKL....", "........", "........", "........"}},
    {"InvertedDoubleSize",
     Call::Stretch,
     0,
     0,
     8,
     6,
     0,
     0,
     4,
     3,
     NOTSRCCOPY,
     {"AABBCCDD", "AABBCCDD", "EEFFGGHH", "EEFFGGHH", "IIJJKKLL", "IIJJKKLL"}},
    {"BitBltInverts",
     Call::Bit,
     4,
     3,
     4,
     3,
     0,
     0,
     0,
     0,
     NOTSRCCOPY,
     {"........", "........", "........", "....ABCD", "....EFGH", "....IJKL"}},
    {"SourceBeyondTopLeftLeavesThatPart",
     Call::Stretch,
     0,
     0,
     4,
     3,
     -1,
     -1,
     4,
     3,
     SRCCOPY,
     {"........", ".abc....", ".efg....", "........", "........", "........"}},
    {"SourceBeyondBottomRightLeavesThatPart",
     Call::Stretch,
     2,
     2,
     4,
     3,
     2,
     1,
     4,
     3,
     SRCCOPY,
     {"........", "........", "..gh....", "..kl....", "........", "........"}},
    {"SourceBeyondLeftAtDoubleSize",
     Call::Stretch,
     0,
     0,
     8,
     6,
     -1,
     0,
     4,
     3,
     SRCCOPY,
     {"..aabbcc", "..aabbcc", "..eeffgg", "..eeffgg", "..iijjkk", "..iijjkk"}},
    {"SourceBeyondBottomAtDoubleSize",
     Call::Stretch,
     0,
     0,
     8,
     6,
     0,
     2,
     4,
     3,
     SRCCOPY,
     {"iijjkkll", "iijjkkll", "........", "........", "........", "........"}},
    {"SourceWhollyOutside",
     Call::Stretch,
     0,
     0,
     4,
     3,
     4,
     0,
     4,
     3,
     SRCCOPY,
     {"........", "........", "........", "........", "........", "........"}},
    {"ClippedAtTheDestinationBottomRight",
     Call::Stretch,
     6,
     4,
     4,
     3,
     0,
     0,
     4,
     3,
     SRCCOPY,
     {"........", "........", "........", "........", "......ab", "......ef"}},
    {"ClippedAtTheDestinationTopLeft",
     Call::Bit,
     -2,
     -1,
     4,
     3,
     0,
     0,
     0,
     0,
     SRCCOPY,
     {"gh......", "kl......", "........", "........", "........", "........"}},
    {"ClippedAtDoubleSizeKeepsTheMapping",
     Call::Stretch,
     -3,
     -3,
     8,
     6,
     0,
     0,
     4,
     3,
     SRCCOPY,
     {"fgghh...", "jkkll...", "jkkll...", "........", "........", "........"}},
    {"EmptyDestinationWidth",
     Call::Stretch,
     0,
     0,
     0,
     3,
     0,
     0,
     4,
     3,
     SRCCOPY,
     {"........", "........", "........", "........", "........", "........"}},
    {"NegativeDestinationHeight",
     Call::Stretch,
     0,
     3,
     4,
     -3,
     0,
     0,
     4,
     3,
     SRCCOPY,
     {"........", "........", "........", "........", "........", "........"}},
    {"EmptySourceWidth",
     Call::Stretch,
     0,
     0,
     4,
     3,
     0,
     0,
     0,
     3,
     SRCCOPY,
     {"........", "........", "........", "........", "........", "........"}},
    {"NegativeSourceHeight",
     Call::Stretch,
     0,
     0,
     4,
     3,
     0,
     3,
     4,
     -3,
     NOTSRCCOPY,
     {"........", "........", "........", "........", "........", "........"}},
    {"Whiteness",
     Call::Bit,
     1,
     1,
     3,
     2,
     0,
     0,
     0,
     0,
     WHITENESS,
     {"........", ".---....", ".---....", "........", "........", "........"}},
    {"BlacknessClipped",
     Call::Bit,
     6,
     4,
     5,
     5,
     0,
     0,
     0,
     0,
     BLACKNESS,
     {"........", "........", "........", "........", "......##", "......##"}},
    {"StretchBltFillsIgnoreTheSource",
     Call::Stretch,
     -1,
     5,
     3,
     4,
     9,
     9,
     1,
     1,
     BLACKNESS,
     {"........", "........", "........", "........", "........", "##......"}},
    {"FillWithNegativeWidth",
     Call::Bit,
     4,
     0,
     -2,
     3,
     0,
     0,
     0,
     0,
     WHITENESS,
     {"........", "........", "........", "........", "........", "........"}},
};

TEST_F(Drawing, BlitsDrawExactlyTheMappedPixels) {
    for (const BlitCase& c : blitCases) {
        SCOPED_TRACE(c.name);
        // Both contexts are made anew for each case, so a picture shows one blit on untouched grey
        // and the cases can be reordered or extended freely.
        HDC dest = Context(kGreyCanvas);
        HDC source = Context(kSource);
        // For Call::Bit the sourceWidth and sourceHeight of the case are not used; the table
        // leaves them 0.
        BOOL ok =
            c.call == Call::Bit
                ? BitBlt(dest, c.x, c.y, c.width, c.height, source, c.sourceX, c.sourceY, c.rop)
                : StretchBlt(dest, c.x, c.y, c.width, c.height, source, c.sourceX, c.sourceY,
                             c.sourceWidth, c.sourceHeight, c.rop);
        // Success is expected even where nothing is drawn, as with an empty or negative size or a
        // source wholly outside. Failure is kept for the bad operations and contexts of the next
        // test.
        EXPECT_TRUE(ok);
        EXPECT_EQ(Picture(dest), std::vector<std::string>(c.expected.begin(), c.expected.end()));
    }
}

TEST_F(Drawing, BlitsRefuseUnknownOperationsAndContexts) {
    HDC dest = Context(kGreyCanvas);
    HDC source = Context(kSource);
    const std::vector<std::string> untouched(6, "........");
    // A raster operation other than the four that blitCases uses: SRCCOPY, NOTSRCCOPY, WHITENESS
    // and BLACKNESS. It must fail with the canvas left as it was.
    constexpr DWORD kSrcPaint = 0x00EE0086;
    EXPECT_FALSE(BitBlt(dest, 0, 0, 4, 3, source, 0, 0, kSrcPaint));
    // A copy needs a source context. Fills do not: other tests here pass nullptr as the source for
    // BLACKNESS and WHITENESS.
    EXPECT_FALSE(StretchBlt(dest, 0, 0, 4, 3, nullptr, 0, 0, 4, 3, SRCCOPY));
    // Without a destination even a fill fails.
    EXPECT_FALSE(BitBlt(nullptr, 0, 0, 4, 3, nullptr, 0, 0, WHITENESS));
    EXPECT_EQ(Picture(dest), untouched);
    HDC gone = CreateCompatibleDC(nullptr);
    // The variable keeps its old non-null value, so the next BitBlt has to recognise a deleted
    // context and cannot rely on a null check.
    DeleteDC(gone);
    EXPECT_FALSE(BitBlt(dest, 0, 0, 4, 3, gone, 0, 0, SRCCOPY));
    EXPECT_EQ(Picture(dest), untouched);
}

// The doubled copy lands on its own source. Pixel (1, 1) holds 'f' and becomes 'a' in the first
// row drawn, yet row 3 still needs that 'f' for its columns 3 and 4. The expected ".eeffggh"
// therefore appears only if the source is read before it is overwritten. The last column and row
// of the 8 x 6 result fall off the canvas.
TEST_F(Drawing, CopyWithinOneSurfaceReadsTheSourceAsItWas) {
    HDC dc = Context(kGreyCanvas);
    HDC source = Context(kSource);
    BitBlt(dc, 0, 0, 4, 3, source, 0, 0, SRCCOPY);
    // Overlapping downwards and to the right: a row-by-row copy in place would smear row 0.
    StretchBlt(dc, 1, 1, 8, 6, dc, 0, 0, 4, 3, SRCCOPY);
    EXPECT_EQ(Picture(dc), (std::vector<std::string>{"abcd....", "eaabbccd", "iaabbccd", ".eeffggh",
                                                     ".eeffggh", ".iijjkkl"}));
}

// The view blit of the map: a 40 x 40 image under a 240 x 320 screen whose edges are black
// strips. The image must start and end on the columns and rows where the strips do.
struct ZoomCase {
    const char* name;
    int sourceX, sourceY, sourceWidth, sourceHeight;
    // Half-open: left and top are the first image column and row, right and bottom the first black
    // ones after it.
    int left, top, right, bottom;    // where the image lands on the screen
    int scaleNum, scaleDen, offset;  // image x = (screen x - left) * num / den + offset
};

// The image's left edge lands at -sourceX * 240 / sourceWidth. For sourceX -60 and width 120 that
// is 120, and 40 columns at double size end at 200. At half size a screen pixel covers two image
// pixels and its centre picks the second, hence offset 1: screen x 120 shows image x 1, and 121
// shows 3.
const ZoomCase zoomCases[] = {
    {"OneToOneCentreAtOrigin", -120, -160, 240, 320, 120, 160, 160, 200, 1, 1, 0},
    {"DoubleSizeCentreAtOrigin", -60, -80, 120, 160, 120, 160, 200, 240, 1, 2, 0},
    {"HalfSizeCentreAtOrigin", -240, -320, 480, 640, 120, 160, 140, 180, 2, 1, 1},
    {"OneToOneCentreAtFarCorner", -80, -120, 240, 320, 80, 120, 120, 160, 1, 1, 0},
    {"DoubleSizeCentreAtFarCorner", -20, -40, 120, 160, 40, 80, 120, 160, 1, 2, 0},
};

TEST_F(Drawing, ZoomedViewMeetsTheBlackStripsExactly) {
    // Must come before GetDC, and must match the 240 and 320 written into the blits and the loop
    // below.
    platform::SetScreenSize(240, 320);
    HDC image = Context(kImage);
    for (const ZoomCase& c : zoomCases) {
        SCOPED_TRACE(c.name);
        HDC screen = GetDC(nullptr);
        // Blackens the whole screen so that no image pixel of the previous case is left where this
        // one expects a strip.
        BitBlt(screen, 0, 0, 240, 320, nullptr, 0, 0, BLACKNESS);
        StretchBlt(screen, 0, 0, 240, 320, image, c.sourceX, c.sourceY, c.sourceWidth,
                   c.sourceHeight, SRCCOPY);
        ReleaseDC(nullptr, screen);
        // Reads the screen surface itself, after the context has been released, with 240 pixels to
        // a row.
        const std::vector<uint32_t>& pixels = *platform::Screen().pixels;
        int wrong = 0;
        for (int y = 0; y < 320; ++y) {
            for (int x = 0; x < 240; ++x) {
                bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                // x - left is not negative inside the image, so the integer division rounds down:
                // at double size screen x 120 and 121 both give image column 0, and 122 gives
                // column 1.
                uint32_t expected =
                    inside ? ImagePixel((x - c.left) * c.scaleNum / c.scaleDen + c.offset,
                                        (y - c.top) * c.scaleNum / c.scaleDen + c.offset)
                           : kBlack;
                // The increment runs for each wrong pixel, but only the first five are printed. A
                // shifted image would otherwise report thousands of lines; the total still shows
                // in the check after the loops.
                if (pixels[y * 240 + x] != expected && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                                  << pixels[y * 240 + x] << ", expected " << expected;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Drawing, AContextHoldsOneBitmapAndSelectReturnsThePrevious) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HBITMAP a = LoadBitmapW(&module, MAKEINTRESOURCEW(kSource));
    HBITMAP b = LoadBitmapW(&module, MAKEINTRESOURCEW(kSquare));
    // A new context starts with a bitmap of its own, neither a nor b.
    // GetObjectGivesTheBitmapRecord shows it to be 1 x 1.
    HGDIOBJ initial = SelectObject(dc, a);
    ASSERT_NE(initial, nullptr);
    EXPECT_NE(initial, a);
    EXPECT_NE(initial, b);
    EXPECT_EQ(SelectObject(dc, b), a);
    // Selecting the bitmap that is already in place is allowed and returns that same bitmap.
    EXPECT_EQ(SelectObject(dc, b), b);
    // Putting the initial bitmap back is how a caller takes its own bitmap out of a context
    // without deleting either.
    EXPECT_EQ(SelectObject(dc, initial), b);
    EXPECT_EQ(SelectObject(dc, a), initial);

    // A bitmap is in one context at a time; a window's context takes none.
    HDC other = CreateCompatibleDC(dc);
    ASSERT_NE(other, nullptr);
    // Bitmap a is still in dc from the last selection, so the second context is refused it.
    EXPECT_EQ(SelectObject(other, a), nullptr);
    EXPECT_EQ(SelectObject(GetDC(nullptr), b), nullptr);
    // SelectObject takes bitmaps here; a stock brush gives null.
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), nullptr);

    // A selected bitmap survives DeleteObject; deleting its context sets it free.
    EXPECT_FALSE(DeleteObject(a));
    EXPECT_TRUE(DeleteDC(dc));
    // The second deletion meets a stale handle and reports failure.
    EXPECT_FALSE(DeleteDC(dc));
    // This is the same call that returned null above; it succeeds now because dc, the context that
    // held a, is gone.
    EXPECT_NE(SelectObject(other, a), nullptr);
    // Selecting b pushes a out, which is what lets the DeleteObject below succeed where the
    // earlier one failed.
    EXPECT_EQ(SelectObject(other, b), a);
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_FALSE(DeleteObject(a));
    // After deletion the handle value is no longer accepted, neither for a second DeleteObject nor
    // for selection.
    EXPECT_EQ(SelectObject(other, a), nullptr);

    // A context from GetDC is given back with ReleaseDC; DeleteDC refuses it.
    EXPECT_FALSE(DeleteDC(GetDC(nullptr)));
    EXPECT_FALSE(DeleteDC(nullptr));
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_EQ(CreateCompatibleDC(dc), nullptr);  // a deleted reference
}

// Leaves a different mark on each of two bitmaps through the same context, then selects them again
// in turn. A context that kept pixels of its own would lose or mix the marks.
TEST_F(Drawing, DrawingLandsOnTheSelectedBitmapAndStaysWithIt) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP first = LoadBitmapW(&module, MAKEINTRESOURCEW(kGreyCanvas));
    HBITMAP second = LoadBitmapW(&module, MAKEINTRESOURCEW(kGreyCanvas));
    SelectObject(dc, first);
    BitBlt(dc, 0, 0, 2, 1, nullptr, 0, 0, BLACKNESS);
    SelectObject(dc, second);
    BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, WHITENESS);

    HDC reader = Context(kGreyCanvas);
    SelectObject(dc, first);
    // Rows 0 to 2 of the reader come from the first bitmap and rows 3 to 5 from the second, so one
    // picture shows both marks: two black pixels above, one white below.
    BitBlt(reader, 0, 0, 8, 3, dc, 0, 0, SRCCOPY);
    SelectObject(dc, second);
    BitBlt(reader, 0, 3, 8, 3, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(Picture(reader), (std::vector<std::string>{"##......", "........", "........",
                                                         "-.......", "........", "........"}));
}

TEST_F(Drawing, GetObjectGivesTheBitmapRecord) {
    struct Case {
        UINT id;
        LONG width, height;
    };
    for (Case c : {Case{kSource, 4, 3}, Case{kGreyCanvas, 8, 6}, Case{kSquare, 6, 6}}) {
        SCOPED_TRACE(c.id);
        HBITMAP bitmap = LoadBitmapW(&module, MAKEINTRESOURCEW(c.id));
        BITMAP record{};
        // The return value is the number of bytes written, which is the full record.
        EXPECT_EQ(GetObjectW(bitmap, sizeof record, &record), static_cast<int>(sizeof record));
        EXPECT_EQ(record.bmWidth, c.width);
        EXPECT_EQ(record.bmHeight, c.height);
        EXPECT_EQ(record.bmBitsPixel, 32);
        EXPECT_EQ(record.bmPlanes, 1);
        // Four bytes a pixel and no row padding: the 4-pixel source gives 16.
        EXPECT_EQ(record.bmWidthBytes, c.width * 4);
    }

    HBITMAP bitmap = LoadBitmapW(&module, MAKEINTRESOURCEW(kSource));
    // With no buffer the call answers how many bytes one would need.
    EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
    BITMAP kept{};
    // A marker value: a buffer one byte too small must return 0 and leave the record untouched,
    // not fill part of it.
    kept.bmWidth = 77;
    EXPECT_EQ(GetObjectW(bitmap, sizeof kept - 1, &kept), 0);
    EXPECT_EQ(kept.bmWidth, 77);
    // Neither a brush nor a null handle has a bitmap record, so the result is 0.
    EXPECT_EQ(GetObjectW(GetStockObject(WHITE_BRUSH), sizeof kept, &kept), 0);
    EXPECT_EQ(GetObjectW(nullptr, sizeof kept, &kept), 0);

    HGDIOBJ initial = SelectObject(CreateCompatibleDC(nullptr), bitmap);
    // ASSERT because kept still holds the marker 77; the size checks mean nothing unless the
    // record was filled.
    ASSERT_EQ(GetObjectW(initial, sizeof kept, &kept), static_cast<int>(sizeof kept));
    EXPECT_EQ(kept.bmWidth, 1);
    EXPECT_EQ(kept.bmHeight, 1);
}

TEST_F(Drawing, LoadBitmapMakesAFreshCopyOfAWellFormedResource) {
    HDC one = Context(kSource);
    HDC two = Context(kSource);
    EXPECT_NE(one->bitmap, two->bitmap);
    // Whitens one copy. The other copy, and a bitmap loaded afterwards, must still show the
    // letters, so loading shares no pixels between bitmaps or with the resource.
    BitBlt(one, 0, 0, 4, 3, nullptr, 0, 0, WHITENESS);
    EXPECT_EQ(Picture(two), (std::vector<std::string>{"abcd", "efgh", "ijkl"}));
    EXPECT_EQ(Picture(Context(kSource)), (std::vector<std::string>{"abcd", "efgh", "ijkl"}));

    EXPECT_EQ(LoadBitmapW(&module, MAKEINTRESOURCEW(99)), nullptr);
    EXPECT_EQ(LoadBitmapW(&module, MAKEINTRESOURCEW(kBroken)), nullptr);  // 3 pixels for 2 x 2
    // Resources are found by number; a string name gives null.
    EXPECT_EQ(LoadBitmapW(&module, u"SOURCE"), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(kSource)), nullptr);
}

TEST_F(Drawing, BeginPaintValidatesAndGetDcDoesNot) {
    paints = 0;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CountPaints;
    windowClass.lpszClassName = u"DRAW";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    HWND window = CreateWindowExW(0, u"DRAW", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                  nullptr, nullptr);

    HDC screen = GetDC(window);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(ReleaseDC(window, screen), 1);
    // UpdateWindow sends WM_PAINT only while some part of the window is invalid. One paint here
    // shows that the GetDC and ReleaseDC pair before it left the window invalid.
    UpdateWindow(window);
    EXPECT_EQ(paints, 1);  // still invalid

    PAINTSTRUCT paint{};
    // BeginPaint hands out the same context that GetDC gave earlier, and this is the step that
    // validates. CountPaints never calls it, so the test does so from outside the procedure.
    EXPECT_EQ(BeginPaint(window, &paint), screen);
    EXPECT_EQ(paint.hdc, screen);
    EXPECT_TRUE(EndPaint(window, &paint));
    UpdateWindow(window);
    EXPECT_EQ(paints, 1);  // validated
}

TEST_F(Drawing, FrontEndHearsOfEachPaintThatDrewOnTheScreen) {
    // Twice the 4 x 3 source, so a doubled copy covers the screen exactly.
    platform::SetScreenSize(8, 6);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CountPaints;
    windowClass.lpszClassName = u"DRAW";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, u"DRAW", u"", WS_VISIBLE, 0, 0, 8, 6, nullptr, nullptr,
                                  nullptr, nullptr);
    HDC memory = Context(kSource);

    HDC screen = GetDC(window);
    ReleaseDC(window, screen);
    // Getting and releasing the context without drawing is not reported.
    EXPECT_EQ(frontEnd.screenUpdates, 0);

    screen = GetDC(window);
    BitBlt(screen, 0, 0, 2, 2, nullptr, 0, 0, BLACKNESS);
    ReleaseDC(window, screen);
    EXPECT_EQ(frontEnd.screenUpdates, 1);
    // The reference stays in use down to the check of the last pixel, after further drawing, so
    // the screen must keep the same vector in between.
    const std::vector<uint32_t>& pixels = *platform::Screen().pixels;
    // (1, 1) is the last pixel inside the 2 x 2 fill and (2, 1) the first one to its right, still
    // white.
    EXPECT_EQ(pixels[1 * 8 + 1], kBlack);
    EXPECT_EQ(pixels[1 * 8 + 2], kWhite);

    // Drawing elsewhere, or drawing nothing, is no change of the screen.
    screen = GetDC(window);
    // Whitens the top left of the memory bitmap and leaves its last pixel 'l', which a check below
    // relies on.
    BitBlt(memory, 0, 0, 2, 2, nullptr, 0, 0, WHITENESS);
    // The source starts at column 4 of a 4-pixel-wide bitmap, so no pixel is copied; the fill
    // after it has zero width.
    StretchBlt(screen, 0, 0, 8, 6, memory, 4, 0, 4, 3, SRCCOPY);
    BitBlt(screen, 0, 0, 0, 6, nullptr, 0, 0, WHITENESS);
    ReleaseDC(window, screen);
    EXPECT_EQ(frontEnd.screenUpdates, 1);

    PAINTSTRUCT paint;
    screen = BeginPaint(window, &paint);
    StretchBlt(screen, 0, 0, 8, 6, memory, 0, 0, 4, 3, SRCCOPY);
    EndPaint(window, &paint);
    EXPECT_EQ(frontEnd.screenUpdates, 2);
    // Screen pixel (7, 5) maps to source (3, 2), the 'l' of the bitmap. It shows that the copy
    // reached the far corner.
    EXPECT_EQ(pixels[5 * 8 + 7], Letter(11));

    // A paint that draws nothing leaves the count at 2, just as an idle GetDC does.
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    EXPECT_EQ(frontEnd.screenUpdates, 2);
}

}  // namespace
