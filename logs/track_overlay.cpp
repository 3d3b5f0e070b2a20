/*
 * Loads the track points of a GPX file into a pair of coordinate arrays and draws them as a
 * magenta line on the screen. ChooseTrackToShow has the file read, ReadGpx hands its points to
 * CollectPoint, and the finished arrays replace those in appState.shownTrack, which owns them from
 * then on. DrawShownTrack projects the stored coordinates anew at each paint, so a change of view
 * needs no reload.
 */
#include "logs/track_overlay.h"

#include <cstdlib>

#include "base/app_state.h"
#include "base/polyline_run.h"
#include "base/projection.h"
#include "logs/gpx_reader.h"

namespace {

// Points farther off the screen than this break the line: a line to a point far away would
// cost a step for every pixel of it.
constexpr int32_t kMargin = 2048;
constexpr COLORREF kTrackColour = RGB(255, 0, 255);

// The first `count` entries of both arrays are filled, the same index for the same point. Once an
// allocation fails, `failed` stays set and later points are skipped.
struct Collected {
    float* latitude;
    float* longitude;
    int32_t count;
    int32_t capacity;
    bool failed;
};

void CollectPoint(void* context, const GpxPoint& point) {
    auto* c = static_cast<Collected*>(context);
    if (point.kind != kGpxTrackPoint || c->failed) return;
    if (c->count == c->capacity) {
        const int32_t capacity = c->capacity > 0 ? c->capacity * 2 : 1024;
        // Each grown array is stored at once, because realloc has given up the old block. If only
        // one of them grows, `capacity` keeps the old size, which both still hold, and both can
        // still be freed.
        auto* lat = static_cast<float*>(std::realloc(c->latitude, capacity * sizeof(float)));
        if (lat != nullptr) c->latitude = lat;
        auto* lon = static_cast<float*>(std::realloc(c->longitude, capacity * sizeof(float)));
        if (lon != nullptr) c->longitude = lon;
        if (lat == nullptr || lon == nullptr) {
            c->failed = true;
            return;
        }
        c->capacity = capacity;
    }
    c->latitude[c->count] = point.latitude;
    c->longitude[c->count] = point.longitude;
    ++c->count;
}

void Release(ShownTrack& shown) {
    std::free(shown.latitude);
    std::free(shown.longitude);
    shown.latitude = shown.longitude = nullptr;
    shown.count = 0;
}

BOOL ReadShownTrack(LPCWSTR path) {
    DWORD length = 0;
    BYTE* bytes = ReadFileWhole(path, kLargestGpxFile, &length);
    if (bytes == nullptr) return FALSE;
    Collected collected{};
    const GpxSink sink{&collected, CollectPoint, nullptr};
    const BOOL read =
        ReadGpx(reinterpret_cast<const char*>(bytes), static_cast<int32_t>(length), sink);
    std::free(bytes);
    // A file without a track point counts as unread. The old track is released only past this
    // check, so a failed read leaves it on show.
    if (!read || collected.failed || collected.count == 0) {
        std::free(collected.latitude);
        std::free(collected.longitude);
        return FALSE;
    }
    Release(appState.shownTrack);
    appState.shownTrack.latitude = collected.latitude;
    appState.shownTrack.longitude = collected.longitude;
    appState.shownTrack.count = collected.count;
    return TRUE;
}

bool NearScreen(const POINT& p) {
    return p.x > -kMargin && p.y > -kMargin && p.x < appState.screenWidth + kMargin &&
           p.y < appState.screenHeight + kMargin;
}

}  // namespace

void ChooseTrackToShow(HWND owner) {
    OPENFILENAMEW request{};
    request.lStructSize = 76;
    request.hwndOwner = owner;
    request.lpstrFilter = u"(*.gpx)\0*.gpx\0All files\0*\0";
    request.lpstrFile = appState.shownTrack.path;
    request.nMaxFile = 260;
    request.lpstrTitle = u"Open File";
    request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
    request.lpstrDefExt = u"";
    if (!GetOpenFileNameW(&request)) return;
    if (!ReadShownTrack(appState.shownTrack.path)) {
        MessageBoxW(owner, u"can't read track file", u"Error", MB_OK);
        return;
    }
    InvalidateRect(owner, nullptr, FALSE);
}

// With the count at 0 the next paint draws no track. Hiding twice does no harm, since the pointers
// are null by then.
void HideShownTrack(HWND window) {
    Release(appState.shownTrack);
    InvalidateRect(window, nullptr, FALSE);
}

BOOL DrawShownTrack(HDC screen, int32_t srcLeft, int32_t srcTop) {
    const ShownTrack& shown = appState.shownTrack;
    if (shown.count == 0) return FALSE;
    HPEN pen = CreatePen(PS_SOLID, 2, kTrackColour);
    HGDIOBJ previous = SelectObject(screen, pen);
    const float zoom = appState.view.zoom;
    PolylineRun run;  // its points are written before they are read
    run.dc = screen;
    run.count = 0;
    for (int32_t i = 0; i < shown.count; ++i) {
        const ImagePixel pixel = ProjectToPixel(static_cast<double>(shown.latitude[i]),
                                                static_cast<double>(shown.longitude[i]));
        // `zoom` is image pixels per screen pixel: with srcLeft 1000 and zoom 2, image x 1500
        // lands at screen x 250.
        const POINT point{static_cast<LONG>(static_cast<float>(pixel.x - srcLeft) / zoom),
                          static_cast<LONG>(static_cast<float>(pixel.y - srcTop) / zoom)};
        if (NearScreen(point)) {
            ExtendPolylineRun(run, point);
        } else {
            BreakPolylineRun(run);
        }
    }
    // A track whose last point is near the screen leaves its run open, so it is ended here, while
    // the pen is still selected.
    BreakPolylineRun(run);
    SelectObject(screen, previous);
    DeleteObject(pen);
    return TRUE;
}
