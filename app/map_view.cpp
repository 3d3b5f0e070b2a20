#include "app/map_view.h"

#include "app/status_strip.h"
#include "base/app_state.h"
#include "logs/autolog_display.h"
#include "logs/track_overlay.h"
#include "map/tiled_map.h"
#include "resources/command_ids.h"

namespace {

// Float to pixel, toward zero.
int32_t Trunc(float value) {
    return static_cast<int32_t>(value);
}

HDC LoadMark(HDC screen, UINT bitmapId) {
    HDC mark = CreateCompatibleDC(screen);
    SelectObject(mark, LoadBitmapW(appState.instanceHandle, MAKEINTRESOURCEW(bitmapId)));
    return mark;
}

// The marks stay for the life of the window. Both paths load them, so a map installed before
// the first paint still gets its cursor.
void LoadCursorMarks(HDC screen) {
    CursorMarks& marks = appState.cursorMarks;
    if (marks.largeGreenMark != nullptr) return;
    marks.largeGreenMark = LoadMark(screen, IDB_LARGE_GREEN_MARK);
    marks.largeRedMark = LoadMark(screen, IDB_LARGE_RED_MARK);
    marks.smallGreenMark = LoadMark(screen, IDB_SMALL_GREEN_MARK);
    marks.smallRedMark = LoadMark(screen, IDB_SMALL_RED_MARK);
}

void Fill(HDC screen, int x, int y, int width, int height, DWORD rop) {
    BitBlt(screen, x, y, width, height, nullptr, 0, 0, rop);
}

// Night colours: the light of the view goes dark and its dark lines and text dim. The marks keep
// a fix and no fix apart: the two hues the view has no other use for. Each edition has its ink.
constexpr COLORREF kNightPaper = RGB(0, 0, 0);
#if EDITION_ROVINA2
constexpr COLORREF kNightInk = RGB(168, 104, 0);  // amber
constexpr COLORREF kNightFix = RGB(224, 176, 0);
constexpr COLORREF kNightNoFix = RGB(208, 40, 0);
constexpr bool kShadeStrip = false;  // the strip is amber on black already
#else
constexpr COLORREF kNightInk = RGB(160, 24, 0);  // dim red
constexpr COLORREF kNightFix = RGB(224, 136, 0);
constexpr COLORREF kNightNoFix = RGB(255, 0, 0);
constexpr bool kShadeStrip = true;  // black on white by day
#endif

// Red without a fix, green with one; never inverted. At night amber with a fix, red without.
void DrawCursor(HDC screen, bool night) {
    const CursorMarks& marks = appState.cursorMarks;
    const bool fix = appState.fixValid >= 1;
    const bool small = appState.smallCursor != 0;
    HDC mark = small ? (fix ? marks.smallGreenMark : marks.smallRedMark)
                     : (fix ? marks.largeGreenMark : marks.largeRedMark);
    const int half = small ? 1 : 3;
    const int x = appState.screenWidth / 2 - half;
    const int y = appState.screenHeight / 2 - half;
    if (night) {
        const COLORREF colour = fix ? kNightFix : kNightNoFix;
        ShadeRect(screen, x, y, 2 * half, 2 * half, colour, colour);
        return;
    }
    BitBlt(screen, x, y, 2 * half, 2 * half, mark, 0, 0, SRCCOPY);
}

// Black where the view leaves the image, which the view blit does not draw over. Each strip
// runs from where the image edge falls on the screen to the screen edge on that side, even
// when the image edge lies off the screen (a centre left beyond a smaller image).
void DrawBlackEdges(HDC screen, int32_t srcLeft, int32_t srcTop, float visW, float visH) {
    const int32_t sw = appState.screenWidth;
    const int32_t sh = appState.screenHeight;
    const float z = appState.view.zoom;
    if (srcLeft < 0) Fill(screen, 0, 0, Trunc(static_cast<float>(-srcLeft) / z), sh, BLACKNESS);
    if (srcTop < 0) Fill(screen, 0, 0, sw, Trunc(static_cast<float>(-srcTop) / z), BLACKNESS);
    if (srcLeft > Trunc(static_cast<float>(appState.imageWidth) - visW)) {
        int32_t x = Trunc(static_cast<float>(appState.imageWidth - srcLeft) / z);
        Fill(screen, x, 0, sw - x, sh, BLACKNESS);
    }
    if (srcTop > Trunc(static_cast<float>(appState.imageHeight) - visH)) {
        int32_t y = Trunc(static_cast<float>(appState.imageHeight - srcTop) / z);
        Fill(screen, 0, y, sw, sh - y, BLACKNESS);
    }
}

// Keeps the source origin within half a view of the image.
int32_t ClampOrigin(int32_t origin, float visible, int32_t imageSize) {
    if (static_cast<float>(origin) < visible * -0.5f) origin = Trunc(visible * -0.5f);
    const int32_t upper = Trunc(static_cast<float>(imageSize) - visible * 0.5f);
    if (origin > upper) origin = upper - 1;
    return origin;
}

// Copies the screen from (100, 100) to its lower-right corner, cursor included, back onto the
// image where that part of the view lies; the marks left paint after paint form the track.
// The inverse copy of an inverted view gives the image back its own colours.
void StampTrack(HDC screen, int32_t srcLeft, int32_t srcTop, DWORD rop) {
    const int32_t sw = appState.screenWidth;
    const int32_t sh = appState.screenHeight;
    const float z = appState.view.zoom;
    const float m = 100.0f * z;
    StretchBlt(appState.mapSurfaceDc, Trunc(static_cast<float>(srcLeft) + m),
               Trunc(static_cast<float>(srcTop) + m),
               Trunc(static_cast<float>(Trunc(static_cast<float>(sw) * z)) - m),
               Trunc(static_cast<float>(Trunc(static_cast<float>(sh) * z)) - m), screen, 100, 100,
               sw - 100, sh - 100, rop);
}

void PaintEmptyScreen(HWND window) {
    PAINTSTRUCT paint;
    HDC screen = BeginPaint(window, &paint);
    const bool night = appState.view.nightView != 0;
    Fill(screen, 0, 0, appState.screenWidth, appState.screenHeight, night ? BLACKNESS : WHITENESS);
    LoadCursorMarks(screen);
    if (night) {
        ShadeRect(screen, appState.screenWidth / 2 - 3, appState.screenHeight / 2 - 3, 6, 6,
                  kNightNoFix, kNightNoFix);
    } else {
        BitBlt(screen, appState.screenWidth / 2 - 3, appState.screenHeight / 2 - 3, 6, 6,
               appState.cursorMarks.largeRedMark, 0, 0, SRCCOPY);
    }
    EndPaint(window, &paint);
}

void PaintMap(HWND window) {
    HDC screen = GetDC(window);
    LoadCursorMarks(screen);
    const int32_t sw = appState.screenWidth;
    const int32_t sh = appState.screenHeight;
    if (appState.clearScreenPending != 0) {
#if EDITION_ROVINA2
        Fill(screen, 0, 0, 640, 480, WHITENESS);  // a fixed rectangle, whatever the screen
#else
        Fill(screen, 0, 0, sw, sh, WHITENESS);
#endif
        appState.clearScreenPending = 0;
    }
    // The autolog display draws its points onto the map here, before the size is read.
    if (appState.autologShowPending == 1) ShowLog();
    // A tiled map's window follows a view moved by hand or zoomed out.
    FollowViewOnTiledMap();

    BITMAP record;
    if (GetObjectW(appState.mapSurfaceBitmap, sizeof record, &record) != 0) {
        appState.imageWidth = record.bmWidth;
        appState.imageHeight = record.bmHeight;
    }

    const ViewState& view = appState.view;
    const float visW = static_cast<float>(sw) * view.zoom;
    const float visH = static_cast<float>(sh) * view.zoom;
    const int32_t viewLeft = Trunc(static_cast<float>(view.viewCenterX) - visW * 0.5f);
    const int32_t viewTop = Trunc(static_cast<float>(view.viewCenterY) - visH * 0.5f);
    DrawBlackEdges(screen, viewLeft, viewTop, visW, visH);
    const int32_t srcLeft = ClampOrigin(viewLeft, visW, appState.imageWidth);
    const int32_t srcTop = ClampOrigin(viewTop, visH, appState.imageHeight);

    const DWORD rop = view.invertView != 0 ? NOTSRCCOPY : SRCCOPY;
    const bool night = view.nightView != 0;
    StretchBlt(screen, 0, 0, sw, sh, appState.mapSurfaceDc, srcLeft, srcTop, Trunc(visW),
               Trunc(visH), rop);
    // The stamp copies the screen in day colours, cursor included: night colours come after it.
    DrawCursor(screen, false);
    if (appState.fixValid >= 1 && appState.trackOn != 0) StampTrack(screen, srcLeft, srcTop, rop);
    // After the stamp, so that the shown track never goes into the map; the cursor on top.
    const bool shown = DrawShownTrack(screen, srcLeft, srcTop);
    if (night) {
        // Over the whole picture, the shown track too; the edges beyond the image stay black.
        ShadeRect(screen, 0, 0, sw, sh, kNightPaper, kNightInk);
        DrawBlackEdges(screen, viewLeft, viewTop, visW, visH);
    }
    // After the edges, which would cut it; at night in the night colours where it is light.
    DrawStatusStrip(screen);
    const int32_t stripTop = appState.statusStripTop;
    if (night && kShadeStrip && stripTop > 0)
        ShadeRect(screen, 0, stripTop, sw, sh - stripTop, kNightPaper, kNightInk);
    if (shown || night) DrawCursor(screen, night);
    ReleaseDC(window, screen);
}

}  // namespace

// Without a map the paint validates the window, so paints come only when something
// invalidates it; with a map it never validates, which keeps the paint-and-poll cycle going.
void PaintMapView(HWND window) {
    if (appState.mapLoaded == 0) {
        PaintEmptyScreen(window);
    } else {
        PaintMap(window);
    }
}
