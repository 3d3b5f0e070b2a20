// The map view: paint paths, black edges, cursor marks, track stamp, view commands, and moving
// the view by keys and stylus, checked on the pixels of the screen and of the map image.
#include "app/map_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_entry.h"
#include "app/view_commands.h"
#include "base/app_state.h"
#include "base/bar_commands.h"
#include "base/map_surface.h"
#include "platform/drawing/drawing_objects.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "platform/windows/window_table.h"
#include "tests/unit/fake_frontend.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kMagenta = 0xFFFF00FFu;  // green inverted

constexpr uint32_t Inverted(uint32_t pixel) {
    return pixel ^ 0x00FFFFFFu;
}

// A 200 x 160 map whose every pixel names its position; no pixel, nor its inverse, is black,
// white, red, green or magenta.
constexpr int kMapWidth = 200;
constexpr int kMapHeight = 160;
constexpr uint32_t MapPixel(int x, int y) {
    return 0xFF800000u | static_cast<uint32_t>(x << 10) | static_cast<uint32_t>(y);
}
constexpr auto kMapPixels = [] {
    std::array<uint32_t, kMapWidth * kMapHeight> pixels{};
    for (int y = 0; y < kMapHeight; ++y) {
        for (int x = 0; x < kMapWidth; ++x) pixels[y * kMapWidth + x] = MapPixel(x, y);
    }
    return pixels;
}();
const std::vector<uint32_t> kSmallMapPixels(100 * 50, kWhite);
// White paper with black ink in its left half, grey road along row 40.
const std::vector<uint32_t> kPaperMapPixels = [] {
    std::vector<uint32_t> pixels(kMapWidth * kMapHeight, kWhite);
    for (int y = 0; y < kMapHeight; ++y) {
        for (int x = 0; x < kMapWidth; ++x) {
            if (x < kMapWidth / 2) pixels[y * kMapWidth + x] = kBlack;
            if (y == 40) pixels[y * kMapWidth + x] = 0xFF808080u;
        }
    }
    return pixels;
}();

constexpr UINT kMap = 1, kSmallMap = 2, kPaperMap = 3;
const BitmapResource mapBitmaps[] = {
    {kMap, kMapWidth, kMapHeight, kMapPixels},
    {kSmallMap, 100, 50, kSmallMapPixels},
    {kPaperMap, kMapWidth, kMapHeight, kPaperMapPixels},
};
const ResourceModule mapModule = {{}, {}, mapBitmaps};

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;

class MapView : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        platform::SetScreenSize(kScreenWidth, kScreenHeight);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));  // first paint: no map
        window = appState.mainWindow;
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { platform::ResetPlatform(); }

    // Installs a map as a load does; the dialogs of a real load leave the window invalid.
    void LoadMap(UINT id = kMap) {
        InstallMapSurface(LoadBitmapW(&mapModule, MAKEINTRESOURCEW(id)));
        InvalidateRect(window, nullptr, FALSE);
    }
    // The test map, painted once so that the view knows its size.
    void LoadAndPaintMap() {
        LoadMap();
        PaintMapView(window);
    }

    void FillScreen(DWORD rop) {
        HDC screen = GetDC(window);
        BitBlt(screen, 0, 0, kScreenWidth, kScreenHeight, nullptr, 0, 0, rop);
        ReleaseDC(window, screen);
    }
    uint32_t ScreenAt(int x, int y) const {
        platform::ScreenImage screen = platform::Screen();
        return (*screen.pixels)[static_cast<size_t>(y * screen.width + x)];
    }
    uint32_t MapAt(int x, int y) const {
        const DrawingContext* map = appState.mapSurfaceDc;
        return (*map->pixels)[static_cast<size_t>(y * map->width + x)];
    }
    bool WindowInvalid() const { return platform::LiveWindow(window)->invalid; }

    void SetCentre(int x, int y) {
        appState.view.viewCenterX = x;
        appState.view.viewCenterY = y;
    }

    testing_support::FakeFrontEnd frontEnd;
    HWND window = nullptr;
};

struct Rect {
    int left, top, right, bottom;  // right and bottom exclusive
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

TEST_F(MapView, WithoutAMapThePaintValidatesAndShowsARedSquareOnWhite) {
    appState.fixValid = 1;  // neither the fix nor the cursor size matters before a map
    appState.smallCursor = 1;
    FillScreen(BLACKNESS);
    InvalidateRect(window, nullptr, FALSE);
    SendMessageW(window, WM_PAINT, 0, 0);
    EXPECT_FALSE(WindowInvalid());

    const Rect mark = {117, 157, 123, 163};
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (ScreenAt(x, y) != (mark.Contains(x, y) ? kRed : kWhite)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(MapView, WithAMapThePaintNeverValidatesSoTheCycleContinues) {
    LoadMap();
    for (int paint = 0; paint < 3; ++paint) {
        SendMessageW(window, WM_PAINT, 0, 0);
        EXPECT_TRUE(WindowInvalid()) << "paint " << paint;
    }
    EXPECT_EQ(ScreenAt(kScreenWidth / 2, kScreenHeight / 2), kRed);
}

TEST_F(MapView, TheImageSizeFollowsTheInstalledBitmapFromItsFirstPaint) {
    LoadMap();
    EXPECT_EQ(appState.mapLoaded, 1);
    EXPECT_EQ(appState.imageWidth, 4000);  // not read before the paint
    PaintMapView(window);
    EXPECT_EQ(appState.imageWidth, kMapWidth);
    EXPECT_EQ(appState.imageHeight, kMapHeight);

    HBITMAP first = appState.mapSurfaceBitmap;
    LoadMap(kSmallMap);
    EXPECT_EQ(platform::LiveBitmap(first), nullptr) << "the previous map is released";
    PaintMapView(window);
    EXPECT_EQ(appState.imageWidth, 100);
    EXPECT_EQ(appState.imageHeight, 50);

    // An image that failed to decode: the size cannot be read and the last one stays.
    InstallMapSurface(nullptr);
    PaintMapView(window);
    EXPECT_EQ(appState.imageWidth, 100);
    EXPECT_EQ(appState.imageHeight, 50);
}

// What one screen pixel must show: a map pixel, or black outside the image.
struct Probe {
    int x, y;
    int mapX, mapY;  // kOutside: black
};
constexpr int kOutside = -1;
constexpr Probe Black(int x, int y) {
    return {x, y, kOutside, kOutside};
}

struct GeometryCase {
    const char* name;
    float zoom;
    int centreX, centreY;
    std::vector<Probe> probes;
};

const GeometryCase geometryCases[] = {
    // srcLeft -120, srcTop -160: the image's corner lies under the cursor.
    {"CentreAtOriginX1",
     1.0f,
     0,
     0,
     {Black(0, 0),
      Black(119, 319),
      Black(239, 159),
      Black(125, 159),
      {120, 300, 0, 140},
      {123, 163, 3, 3},
      {239, 319, 119, 159}}},
    // srcLeft -60, but the strip is 120 screen pixels; each map pixel covers two.
    {"CentreAtOriginX2",
     0.5f,
     0,
     0,
     {Black(119, 300),
      Black(200, 159),
      {120, 300, 0, 70},
      {121, 300, 0, 70},
      {122, 300, 1, 70},
      {239, 319, 59, 79}}},
    // The whole image in the middle of the screen, every other pixel shown, strips all round.
    {"CentreInTheMiddleXHalf",
     2.0f,
     100,
     80,
     {Black(69, 160),
      {70, 160, 1, 81},
      {169, 160, 199, 81},
      Black(170, 160),
      Black(120, 119),
      {120, 120, 101, 1},
      {120, 199, 101, 159},
      Black(120, 200)}},
    // Right and bottom strips start at the screen centre.
    {"CentreAtTheImageCorner",
     1.0f,
     kMapWidth,
     kMapHeight,
     {{0, 0, 80, 0},
      {119, 100, 199, 100},
      Black(120, 100),
      {100, 159, 180, 159},
      Black(100, 160),
      Black(239, 319)}},
    // Left over from a larger image: the origin is clamped to half a view of the image, and
    // the strips cover the rest of the screen although the image edge lies far off it.
    {"CentreFarBeyondASmallerImage",
     1.0f,
     1000,
     500,
     {Black(0, 0),
      {0, 1, 79, 0},
      {120, 100, 199, 99},
      Black(121, 100),
      Black(239, 100),
      {0, 160, 79, 159},
      Black(0, 161),
      Black(239, 319)}},
};

TEST_F(MapView, TheViewShowsTheImageAroundTheCentreWithBlackWhereItEnds) {
    LoadAndPaintMap();
    for (const GeometryCase& c : geometryCases) {
        appState.view.zoom = c.zoom;
        SetCentre(c.centreX, c.centreY);
        appState.clearScreenPending = 0;
        FillScreen(WHITENESS);  // stale: every probe must be drawn by this paint
        PaintMapView(window);
        for (const Probe& p : c.probes) {
            uint32_t expected = p.mapX == kOutside ? kBlack : MapPixel(p.mapX, p.mapY);
            EXPECT_EQ(ScreenAt(p.x, p.y), expected) << c.name << " at " << p.x << "," << p.y;
        }
    }
}

struct CursorCase {
    int32_t fixValid;
    int32_t smallCursor;
    int32_t invertView;
    uint32_t colour;
    Rect mark;
};

TEST_F(MapView, TheCursorIsRedOrGreenLargeOrSmallAndNeverInverted) {
    const Rect large = {117, 157, 123, 163};
    const Rect small = {119, 159, 121, 161};
    const CursorCase cases[] = {
        {0, 0, 0, kRed, large},   {1, 0, 0, kGreen, large}, {0, 1, 0, kRed, small},
        {1, 1, 0, kGreen, small}, {0, 0, 1, kRed, large},   {1, 1, 1, kGreen, small},
    };
    LoadAndPaintMap();
    SetCentre(100, 80);  // screen (x, y) shows map (x - 20, y - 80)
    for (const CursorCase& c : cases) {
        appState.fixValid = c.fixValid;
        appState.smallCursor = c.smallCursor;
        appState.view.invertView = c.invertView;
        PaintMapView(window);
        std::string name = "fix " + std::to_string(c.fixValid) + " small " +
                           std::to_string(c.smallCursor) + " invert " +
                           std::to_string(c.invertView);
        int wrong = 0;
        for (int y = c.mark.top - 1; y <= c.mark.bottom; ++y) {
            for (int x = c.mark.left - 1; x <= c.mark.right; ++x) {
                uint32_t map = MapPixel(x - 20, y - 80);
                uint32_t expected = c.mark.Contains(x, y) ? c.colour
                                    : c.invertView != 0   ? Inverted(map)
                                                          : map;
                if (ScreenAt(x, y) != expected) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << name;
        uint32_t far = MapPixel(10, 120);
        EXPECT_EQ(ScreenAt(30, 200), c.invertView != 0 ? Inverted(far) : far) << name;
    }
}

struct StampCase {
    const char* name;
    int32_t fixValid;
    int32_t trackOn;
    float zoom;
    int32_t invertView;
    Rect stamped;  // empty: the map stays as it was
    uint32_t colour;
};

const StampCase stampCases[] = {
    {"FixAtX1", 1, 1, 1.0f, 0, {97, 77, 103, 83}, kGreen},
    // The screen goes back inverted again, the uninverted mark lands inverted.
    {"FixAtX1Inverted", 1, 1, 1.0f, 1, {97, 77, 103, 83}, kMagenta},
    // Scaled by the zoom: the 6 x 6 screen mark covers 3 x 3 image pixels.
    {"FixAtX2", 1, 1, 0.5f, 0, {98, 78, 101, 81}, kGreen},
    {"FixAtX2Inverted", 1, 1, 0.5f, 1, {98, 78, 101, 81}, kMagenta},
    {"NoFix", 0, 1, 1.0f, 0, {}, 0},
    {"TrackingOff", 1, 0, 1.0f, 0, {}, 0},
};

TEST_F(MapView, TrackingWithAFixStampsTheCursorOntoTheMapAndNothingElse) {
    for (const StampCase& c : stampCases) {
        appState.trackOn = 0;
        LoadAndPaintMap();  // a fresh map each time
        SetCentre(100, 80);
        appState.fixValid = c.fixValid;
        appState.trackOn = c.trackOn;
        appState.view.zoom = c.zoom;
        appState.view.invertView = c.invertView;
        PaintMapView(window);
        int wrong = 0;
        for (int y = 0; y < kMapHeight; ++y) {
            for (int x = 0; x < kMapWidth; ++x) {
                uint32_t expected = c.stamped.Contains(x, y) ? c.colour : MapPixel(x, y);
                if (MapAt(x, y) != expected) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

struct ViewCommand {
    const char* name;
    void (*run)(HWND);
};

const ViewCommand clearingCommands[] = {
    {"x1", [](HWND w) { SetViewZoom(w, 1.0f); }},
    {"x2", [](HWND w) { SetViewZoom(w, 0.5f); }},
    {"x1/2", [](HWND w) { SetViewZoom(w, 2.0f); }},
    {"Invert", [](HWND w) { ToggleInvertView(w); }},
};

// A surface whose bitmap failed to decode draws nothing over the screen's lower right
// quarter (the image size stays 4000 x 4000, so no strip covers it either): what shows there
// is the clear or the stale picture.
TEST_F(MapView, ZoomAndInvertRepaintAtOnceOnAScreenClearedOnce) {
    InstallMapSurface(nullptr);
    InvalidateRect(window, nullptr, FALSE);
    PaintMapView(window);  // the start-up clear
    for (const ViewCommand& command : clearingCommands) {
        FillScreen(BLACKNESS);
        PaintMapView(window);
        EXPECT_EQ(ScreenAt(200, 300), kBlack) << command.name << ": no clear before";
        command.run(window);
        EXPECT_EQ(ScreenAt(200, 300), kWhite) << command.name;
        EXPECT_EQ(appState.clearScreenPending, 0) << command.name;
        FillScreen(BLACKNESS);
        PaintMapView(window);
        EXPECT_EQ(ScreenAt(200, 300), kBlack) << command.name << ": cleared once only";
    }
}

TEST_F(MapView, ViewCommandsSetTheirStateAndShowItAtOnce) {
    LoadAndPaintMap();
    SetViewZoom(window, 0.5f);  // centre (0, 0): the map twice as large
    EXPECT_EQ(appState.view.zoom, 0.5f);
    EXPECT_EQ(ScreenAt(121, 300), MapPixel(0, 70));
    EXPECT_EQ(ScreenAt(122, 300), MapPixel(1, 70));

    ToggleInvertView(window);
    EXPECT_EQ(appState.view.invertView, 1);
    EXPECT_EQ(ScreenAt(122, 300), Inverted(MapPixel(1, 70)));
    ToggleInvertView(window);
    EXPECT_EQ(appState.view.invertView, 0);

    ToggleSmallCursor();
    EXPECT_EQ(appState.smallCursor, 1);
    ToggleSmallCursor();
    EXPECT_EQ(appState.smallCursor, 0);
}

TEST_F(MapView, TrackOnHidesEveryBarAndStampsAtOnceTrackOffShowsTheMenuBar) {
    LoadAndPaintMap();
    SetCentre(100, 80);
    appState.fixValid = 1;
    ShowWindow(appState.menuBarHandle, SW_SHOW);
    SHFullScreen(window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
    SipShowIM(SIPF_ON);

    StartTrack(window);
    EXPECT_EQ(appState.trackOn, 1);
    EXPECT_FALSE(platform::Shell().taskBarVisible);
    EXPECT_FALSE(platform::Shell().sipButtonVisible);
    EXPECT_FALSE(platform::Shell().inputPanelOpen);
    EXPECT_FALSE(platform::Shell().menuBarVisible);
    EXPECT_EQ(MapAt(100, 80), kGreen) << "the repaint stamped";

    StopTrack(window);
    EXPECT_EQ(appState.trackOn, 0);
    EXPECT_TRUE(platform::Shell().menuBarVisible);
    EXPECT_FALSE(platform::Shell().taskBarVisible) << "the task bar is not touched";
}

// Night colours: no channel above a sixteenth of full.
bool IsDark(uint32_t pixel) {
    return (pixel >> 16 & 0xFF) <= 16 && (pixel >> 8 & 0xFF) <= 16 && (pixel & 0xFF) <= 16;
}
// Red to amber, and dim: red leads, green below it, no blue, red at most three quarters.
bool IsDimRedOrAmber(uint32_t pixel) {
    const uint32_t red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
    return red >= 64 && red <= 192 && green < red && blue == 0;
}
bool IsRedOrAmber(uint32_t pixel) {
    const uint32_t red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
    return red >= 128 && green < red && blue == 0;
}
uint32_t Red(uint32_t pixel) {
    return pixel >> 16 & 0xFF;
}

struct NightCase {
    const char* name;
    int32_t nightView;
    int32_t invertView;
    bool (*paper)(uint32_t);  // the screen where the map is white
    bool (*ink)(uint32_t);    // where it is black
};

// Night maps the view's light to dark and its dark to dim red or amber. Invert comes first,
// as by day: with both on, white paper shows dim red and black ink dark, which is what a dark
// map (a satellite image) needs to get a dark screen at night.
const NightCase nightCases[] = {
    {"Day", 0, 0, [](uint32_t p) { return p == kWhite; }, [](uint32_t p) { return p == kBlack; }},
    {"DayInverted", 0, 1, [](uint32_t p) { return p == kBlack; },
     [](uint32_t p) { return p == kWhite; }},
    {"Night", 1, 0, IsDark, IsDimRedOrAmber},
    {"NightInverted", 1, 1, IsDimRedOrAmber, IsDark},
};

TEST_F(MapView, NightViewIsDarkWhereTheMapIsLightDimRedWhereItIsDarkAndComposesWithInvert) {
    LoadMap(kPaperMap);
    PaintMapView(window);
    SetCentre(100, 80);  // screen (x, y) shows map (x - 20, y - 80)
    for (const NightCase& c : nightCases) {
        appState.view.nightView = c.nightView;
        appState.view.invertView = c.invertView;
        for (int32_t fix : {0, 1}) {
            appState.fixValid = fix;
            PaintMapView(window);
            std::string name = std::string(c.name) + (fix != 0 ? " fix" : " no fix");
            EXPECT_TRUE(c.paper(ScreenAt(170, 200)))
                << name << std::hex << " " << ScreenAt(170, 200);
            EXPECT_TRUE(c.ink(ScreenAt(70, 200))) << name << std::hex << " " << ScreenAt(70, 200);
            EXPECT_EQ(ScreenAt(10, 10), kBlack) << name << ": beyond the image, black";
            if (c.nightView != 0) {
                // The grey road between paper and ink; the cursor bright against both, and a
                // fix told from no fix by its hue.
                const uint32_t road = ScreenAt(170, 120), paper = ScreenAt(170, 200);
                const uint32_t ink = ScreenAt(70, 200), cursor = ScreenAt(120, 160);
                EXPECT_GT(Red(road), std::min(Red(paper), Red(ink))) << name;
                EXPECT_LT(Red(road), std::max(Red(paper), Red(ink))) << name;
                EXPECT_TRUE(IsRedOrAmber(cursor)) << name << std::hex << " " << cursor;
                EXPECT_NE(cursor, ink) << name;
                EXPECT_NE(cursor, paper) << name;
                appState.fixValid = 1 - fix;
                PaintMapView(window);
                EXPECT_NE(ScreenAt(120, 160), cursor) << name << ": fix and no fix alike";
            } else {
                EXPECT_EQ(ScreenAt(120, 160), fix != 0 ? kGreen : kRed) << name;
            }
        }
    }
}

TEST_F(MapView, TheTrackStampUnderNightViewLeavesTheMapAsTheDayViewDoes) {
    struct Stamped {
        const char* name;
        float zoom;
        int32_t invertView;
        bool shownTrack;
    };
    const Stamped cases[] = {
        {"X1", 1.0f, 0, false},
        {"X2", 0.5f, 0, false},
        {"X1Inverted", 1.0f, 1, false},
        {"X2Inverted", 0.5f, 1, false},
    };
    for (const Stamped& c : cases) {
        std::vector<uint32_t> stamped[2];
        uint32_t shown[2] = {};
        for (int32_t night : {0, 1}) {
            appState.trackOn = 0;
            appState.view.nightView = 0;
            LoadMap(kPaperMap);
            PaintMapView(window);
            SetCentre(100, 80);
            appState.view.zoom = c.zoom;
            appState.view.invertView = c.invertView;
            appState.view.nightView = night;
            appState.fixValid = 1;
            appState.trackOn = 1;
            for (int paint = 0; paint < 3; ++paint) {
                appState.view.viewCenterX += 7;  // a track of several stamps
                PaintMapView(window);
            }
            stamped[night] = *appState.mapSurfaceDc->pixels;
            shown[night] = ScreenAt(170, 200);
        }
        EXPECT_EQ(stamped[0], stamped[1]) << c.name;
        EXPECT_NE(stamped[0], kPaperMapPixels) << c.name << ": nothing was stamped";
        EXPECT_NE(shown[0], shown[1]) << c.name << ": the night view showed day colours";
    }
}

TEST_F(MapView, NightViewShowsAtOnceWithAndWithoutAMap) {
    ToggleNightView(window);  // no map: the empty screen goes dark, the cursor red
    EXPECT_EQ(appState.view.nightView, 1);
    EXPECT_TRUE(IsDark(ScreenAt(10, 10)));
    EXPECT_TRUE(IsRedOrAmber(ScreenAt(120, 160)));
    ToggleNightView(window);
    EXPECT_EQ(appState.view.nightView, 0);
    EXPECT_EQ(ScreenAt(10, 10), kWhite);
    EXPECT_EQ(ScreenAt(120, 160), kRed);

    LoadMap(kPaperMap);
    PaintMapView(window);
    SetCentre(100, 80);
    PaintMapView(window);
    EXPECT_EQ(ScreenAt(170, 200), kWhite);
    ToggleNightView(window);
    EXPECT_TRUE(IsDark(ScreenAt(170, 200)));
    EXPECT_TRUE(IsDimRedOrAmber(ScreenAt(70, 200)));
    ToggleNightView(window);
    EXPECT_EQ(ScreenAt(170, 200), kWhite);
}

struct KeyCase {
    const char* name;
    UINT key;
    float zoom;
    int fromX, fromY;
    int toX, toY;
};

const KeyCase keyCases[] = {
    {"LeftStepsThirty", VK_LEFT, 1.0f, 100, 80, 70, 80},
    {"TheStepIsThirtyAtAnyZoom", VK_LEFT, 0.5f, 100, 80, 70, 80},
    {"LeftFromTwentyStopsAtZero", VK_LEFT, 1.0f, 20, 80, 0, 80},
    {"LeftAtZeroStaysThere", VK_LEFT, 1.0f, 0, 80, 0, 80},
    {"UpStopsAtZero", VK_UP, 2.0f, 100, 10, 100, 0},
    {"RightStopsAtTheImageWidth", VK_RIGHT, 1.0f, 190, 80, kMapWidth, 80},
    {"DownStopsAtTheImageHeight", VK_DOWN, 1.0f, 100, 150, 100, kMapHeight},
    {"RightAlsoBringsYBackIntoTheImage", VK_RIGHT, 1.0f, 100, 500, 130, kMapHeight},
    {"DownAlsoBringsXBackIntoTheImage", VK_DOWN, 1.0f, 900, 80, kMapWidth, 110},
    {"LeftLeavesYBeyondTheImage", VK_LEFT, 1.0f, 100, 500, 70, 500},
    {"UpLeavesXBeyondTheImage", VK_UP, 1.0f, 900, 80, 900, 50},
    {"OtherKeysMoveNothing", 'X', 1.0f, 100, 80, 100, 80},
};

TEST_F(MapView, ArrowKeysMoveTheCentreWithinTheImage) {
    LoadAndPaintMap();
    for (const KeyCase& c : keyCases) {
        appState.view.zoom = c.zoom;
        SetCentre(c.fromX, c.fromY);
        SendMessageW(window, WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(appState.view.viewCenterX, c.toX) << c.name;
        EXPECT_EQ(appState.view.viewCenterY, c.toY) << c.name;
    }
}

TEST_F(MapView, AnyKeyRepaintsTheViewAtItsCentre) {
    LoadAndPaintMap();
    for (UINT key : {VK_RIGHT, UINT{'X'}}) {
        SetCentre(100, 80);
        FillScreen(WHITENESS);
        SendMessageW(window, WM_KEYDOWN, key, 0);
        int x = appState.view.viewCenterX + 10;  // screen (130, 160) shows map (x, 80)
        EXPECT_EQ(ScreenAt(130, 160), MapPixel(x, 80)) << key;
    }
}

struct StylusEvent {
    UINT message;
    int x, y;
    int centreX, centreY;  // after the event
};

struct StylusCase {
    const char* name;
    int fromX, fromY;
    std::vector<StylusEvent> events;
};

const StylusCase stylusCases[] = {
    // Every move shifts by a fifth of the whole distance from the touch point.
    {"DraggedFiftyRightMovesTenLeftPerMove",
     100,
     80,
     {{WM_LBUTTONDOWN, 120, 160, 100, 80},
      {WM_MOUSEMOVE, 170, 160, 90, 80},
      {WM_MOUSEMOVE, 170, 160, 80, 80}}},
    {"TheMapFollowsTheStylusBothWays",
     100,
     80,
     {{WM_LBUTTONDOWN, 120, 160, 100, 80}, {WM_MOUSEMOVE, 70, 110, 110, 90}}},
    {"ShortDragsTruncateTowardZero",
     100,
     80,
     {{WM_LBUTTONDOWN, 120, 160, 100, 80},
      {WM_MOUSEMOVE, 124, 164, 100, 80},
      {WM_MOUSEMOVE, 116, 156, 100, 80}}},
    {"ClampedAtZero", 10, 5, {{WM_LBUTTONDOWN, 0, 0, 10, 5}, {WM_MOUSEMOVE, 200, 300, 0, 0}}},
    {"ClampedAtTheImage",
     190,
     150,
     {{WM_LBUTTONDOWN, 200, 300, 190, 150}, {WM_MOUSEMOVE, 0, 0, kMapWidth, kMapHeight}}},
    {"LiftingMovesThePanStart",
     100,
     80,
     {{WM_LBUTTONDOWN, 120, 160, 100, 80},
      {WM_LBUTTONUP, 170, 160, 100, 80},
      {WM_MOUSEMOVE, 170, 160, 100, 80},
      {WM_MOUSEMOVE, 220, 160, 90, 80}}},
};

TEST_F(MapView, TheStylusPansTheViewWithinTheImage) {
    LoadAndPaintMap();
    for (const StylusCase& c : stylusCases) {
        SetCentre(c.fromX, c.fromY);
        for (size_t i = 0; i < c.events.size(); ++i) {
            const StylusEvent& e = c.events[i];
            SendMessageW(window, e.message, 0,
                         MAKELPARAM(static_cast<WORD>(e.x), static_cast<WORD>(e.y)));
            EXPECT_EQ(appState.view.viewCenterX, e.centreX) << c.name << " event " << i;
            EXPECT_EQ(appState.view.viewCenterY, e.centreY) << c.name << " event " << i;
        }
    }
}

TEST_F(MapView, AStylusTapEndsTrackingAndShowsTheMenuBar) {
    LoadAndPaintMap();
    SetCentre(100, 80);
    appState.fixValid = 1;
    StartTrack(window);
    ASSERT_EQ(MapAt(100, 80), kGreen);
    SetCentre(40, 40);
    SendMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(30, 40));
    EXPECT_EQ(appState.trackOn, 0);
    EXPECT_TRUE(platform::Shell().menuBarVisible);
    EXPECT_FALSE(platform::Shell().sipButtonVisible);
    EXPECT_EQ(appState.panStartX, 30);
    EXPECT_EQ(appState.panStartY, 40);
    EXPECT_EQ(MapAt(40, 40), MapPixel(40, 40)) << "the tap's repaint stamps nothing";
}

}  // namespace

namespace {

// The strip lies inside the part of the screen the track stamp copies back; the map must come
// out of the stamp exactly as it does with the strip off.
TEST_F(MapView, TheStatusStripIsDrawnAfterTheStampAndNeverGoesIntoTheMap) {
    std::vector<uint32_t> without;
    for (int strip = 0; strip < 2; ++strip) {
        appState.trackOn = 0;
        appState.statusStripOn = 0;
        LoadAndPaintMap();
        SetCentre(100, 0);  // the screen's lower rows over the image
        appState.calibration = {13.0, 80.0, 12.99, 80.01, 0, 0, 200, 160};
        appState.statusStripOn = strip;
        appState.fixValid = 1;
        appState.trackOn = 1;
        PaintMapView(window);
        std::vector<uint32_t> map;
        for (int y = 0; y < kMapHeight; ++y) {
            for (int x = 0; x < kMapWidth; ++x) map.push_back(MapAt(x, y));
        }
        if (strip == 0) {
            without = map;
            continue;
        }
        // The strip was drawn where the stamp reads, over rows that lie on the image.
        ASSERT_GT(appState.statusStripTop, 100);
        ASSERT_LT(appState.statusStripTop + appState.view.viewCenterY - kScreenHeight / 2,
                  kMapHeight);
        EXPECT_EQ(ScreenAt(kScreenWidth - 2, kScreenHeight - 2), kWhite);
        EXPECT_EQ(map, without);
    }
}

// Readings older than five seconds on the front end's clock are drawn grey, never black.
TEST_F(MapView, StaleReadingsOfTheStripAreDrawnGreyNotBlack) {
    static uint64_t now = 0;
    platform::SetTickSource([] { return now; });
    LoadAndPaintMap();
    appState.calibration.x2 = appState.calibration.x1;  // no scale bar: only the readings
    appState.statusStripOn = 1;
    appState.status.speedKnots = {12.0, 1000, 1};
    appState.status.altitudeMetres = {80.0, 1000, 1};
    auto inks = [&] {
        PaintMapView(window);
        int black = 0, grey = 0;
        for (int y = appState.statusStripTop; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                black += ScreenAt(x, y) == kBlack ? 1 : 0;
                grey += ScreenAt(x, y) == 0xFF969696u ? 1 : 0;
            }
        }
        return std::pair{black, grey};
    };
    now = 1000 + 5000;
    const auto [currentBlack, currentGrey] = inks();
    now += 1;
    const auto [staleBlack, staleGrey] = inks();
    EXPECT_GT(appState.statusStripTop, 0);
    EXPECT_GT(currentBlack, 50);
    EXPECT_EQ(staleBlack, 0);
    EXPECT_GT(staleGrey, currentGrey + 50);
    platform::SetTickSource(nullptr);
}

// At night the strip takes the night colours, and it is drawn whole where the view shows the
// black beyond the image's edge.
TEST_F(MapView, AtNightTheStripIsDimInkOnDarkOverTheMapAndBeyondItsEdge) {
    LoadAndPaintMap();
    appState.statusStripOn = 1;
    appState.view.nightView = 1;
    appState.status.speedKnots = {12.0, 0, 1};
    for (const int32_t centreY : {0, appState.imageHeight}) {
        SetCentre(appState.imageWidth / 2, centreY);  // the strip over the map, then beyond it
        PaintMapView(window);
        ASSERT_GT(appState.statusStripTop, 0);
        int ink = 0, bright = 0;
        for (int y = appState.statusStripTop; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const uint32_t p = ScreenAt(x, y);
                const uint32_t red = p >> 16 & 0xFF, green = p >> 8 & 0xFF, blue = p & 0xFF;
                ink += IsDimRedOrAmber(p) ? 1 : 0;
                bright += red > 192 || green > red || blue != 0 ? 1 : 0;
            }
        }
        EXPECT_GT(ink, 50) << "centre row " << centreY;
        EXPECT_EQ(bright, 0) << "centre row " << centreY;
    }
}

}  // namespace
