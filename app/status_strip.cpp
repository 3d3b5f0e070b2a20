/*
 * Turns the latest GPS readings into six short texts and a scale bar, and paints them as a band
 * along the bottom of the screen. DrawStatusStrip drives each paint: it selects the font first,
 * since every width and the line height are measured with it, then formats the items, flows them
 * into rows and draws. MetresPerScreenPixel feeds ChooseScaleBar, and a result of 0 there means a
 * strip without a bar. The font and the pen live in appState between paints, so each must be
 * selected out of the screen again before the strip returns.
 */
#include "app/status_strip.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/app_state.h"
#include "gps/fix_status.h"

namespace {

constexpr double kMetresPerFoot = 0.3048;
constexpr double kMetresPerMile = 1609.344;
constexpr double kMetresPerNauticalMile = 1852.0;
constexpr double kKmhPerKnot = 1.852;
constexpr double kMphPerKnot = 1852.0 / 1609.344;

#if EDITION_ROVINA2
// A black band with amber text.
constexpr DWORD kBand = BLACKNESS;
constexpr COLORREF kText = RGB(255, 191, 0);
constexpr COLORREF kStaleText = RGB(128, 96, 0);
#else
// A white band with black text, as the handheld's dialogs.
constexpr DWORD kBand = WHITENESS;
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kStaleText = RGB(150, 150, 150);
#endif

// Copies at most 31 characters and then ends the text. The step through unsigned char keeps a byte
// above 127 from being sign-extended into a wrong wide character.
void SetText(WCHAR (&text)[32], const char* ascii) {
    size_t i = 0;
    for (; ascii[i] != 0 && i + 1 < std::size(text); ++i) {
        text[i] = static_cast<WCHAR>(static_cast<unsigned char>(ascii[i]));
    }
    text[i] = 0;
}

// `ascii` with every "~" as the degree sign.
void SetDegreesText(WCHAR (&text)[32], const char* ascii) {
    SetText(text, ascii);
    for (WCHAR& c : text) {
        if (c == u'~') c = u'\u00B0';
    }
}

// The strip's font: about 1/15 of the screen's shorter side to the em, never under 18 pixels,
// in bold (2.9 mm capitals at 240 x 320 on 3.5 inches, 3.1 mm at 800 x 480 on 5).
HGDIOBJ SelectStripFont(HDC screen) {
    const int32_t shorter =
        appState.screenWidth < appState.screenHeight ? appState.screenWidth : appState.screenHeight;
    // A 240 x 320 screen gives 240 / 15 = 16, raised to 18; 800 x 480 gives 32. Only the shorter
    // side counts, so swapping width and height keeps the cached font.
    const int32_t em = shorter / 15 > 18 ? shorter / 15 : 18;
    if (appState.statusFont == nullptr || appState.statusFontEm != em) {
        if (appState.statusFont != nullptr) DeleteObject(appState.statusFont);
        // A negative height asks GDI for that em height; a positive one would be taken as the cell
        // height.
        const LOGFONTW font{-em, FW_BOLD};
        appState.statusFont = CreateFontIndirectW(&font);
        appState.statusFontEm = em;
    }
    HGDIOBJ previous = SelectObject(screen, appState.statusFont);
    if (previous == nullptr) {  // a font of a platform since reset
        const LOGFONTW font{-em, FW_BOLD};
        appState.statusFont = CreateFontIndirectW(&font);
        previous = SelectObject(screen, appState.statusFont);
    }
    // The caller must select this object back when it has finished drawing.
    return previous;
}

// `value` with `decimals` decimals and `unit` after it, with a point whatever the locale.
void AppendNumber(char* text, size_t size, double value, int32_t decimals, const char* unit) {
    // With no decimals the limit is 0.5, so -0.3 gives "0" and not "-0".
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0.0;  // no "-0.0"
    // std::to_chars writes no NUL, so one byte is held back for it. A number that does not fit
    // counts as length 0, which leaves the unit alone in the text.
    const auto result =
        std::to_chars(text, text + size - 1, value, std::chars_format::fixed, decimals);
    const size_t length = result.ec == std::errc() ? static_cast<size_t>(result.ptr - text) : 0;
    std::snprintf(text + length, size - length, "%s", unit);
}

// DT_CALCRECT measures without drawing. The result holds only for the font selected in `screen` at
// the time.
int32_t TextWidth(HDC screen, const WCHAR* text) {
    RECT rect{0, 0, 0, 0};
    DrawTextW(screen, text, -1, &rect, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    return rect.right;
}

}  // namespace

void ShowStatusStrip() {
    appState.statusStripOn = 1;
}

void ToggleStatusStrip(HWND window) {
    appState.statusStripOn = appState.statusStripOn != 0 ? 0 : 1;
    InvalidateRect(window, nullptr, FALSE);
}

// The value is stored unchecked: whatever is neither imperial nor nautical is shown as metric by
// FormatStripItems and ChooseScaleBar.
void SetStatusUnits(HWND window, int32_t units) {
    appState.statusUnits = units;
    InvalidateRect(window, nullptr, FALSE);
}

void FormatStripItems(uint64_t now, int32_t units, StripItem (&items)[kStripItems]) {
    const FixStatus& status = appState.status;
    char text[32];
    // An unknown value becomes "--" whatever was formatted for it, so the code below can format
    // first and leave that test to this helper. A known but old value keeps its text and only
    // loses `current`.
    const auto put = [&](int32_t index, const StatusValue& value, const char* shown) {
        if (value.known == 0) {
            SetText(items[index].text, "--");
            items[index].current = 0;
            return;
        }
        SetDegreesText(items[index].text, shown);
        items[index].current = StatusCurrent(value, now);
    };

    // For example, 10 knots reads "11.5 mph", "10.0 kn" or "18.5 km/h".
    const double knots = status.speedKnots.value;
    if (units == kUnitsImperial) {
        AppendNumber(text, sizeof text, knots * kMphPerKnot, 1, " mph");
    } else if (units == kUnitsNautical) {
        AppendNumber(text, sizeof text, knots, 1, " kn");
    } else {
        AppendNumber(text, sizeof text, knots * kKmhPerKnot, 1, " km/h");
    }
    put(0, status.speedKnots, text);

    // Rounding comes before the remainder, so 359.6 becomes 360 and then "000", never "360". `put`
    // turns the "~" into the degree sign.
    std::snprintf(text, sizeof text, "%03d~",
                  static_cast<int>(std::lround(status.courseDegrees.value)) % 360);
    put(1, status.courseDegrees, text);

    // Nautical units share the metres of the metric ones here; only imperial changes to feet.
    if (units == kUnitsImperial) {
        AppendNumber(text, sizeof text, status.altitudeMetres.value / kMetresPerFoot, 0, " ft");
    } else {
        AppendNumber(text, sizeof text, status.altitudeMetres.value, 0, " m");
    }
    put(2, status.altitudeMetres, text);

    // The fraction of a second is dropped: 45296.7 shows as "12:34:56 UTC".
    const int32_t seconds = static_cast<int32_t>(status.utcSeconds.value);
    std::snprintf(text, sizeof text, "%02d:%02d:%02d UTC", seconds / 3600 % 24, seconds / 60 % 60,
                  seconds % 60);
    put(3, status.utcSeconds, text);

    // Used of in view; the count in view alone when no GGA gave the used one.
    const int32_t inView = SatellitesInView(status, now);
    if (status.satellitesUsed.known != 0 && inView >= 0) {
        std::snprintf(text, sizeof text, "%d/%d sat", static_cast<int>(status.satellitesUsed.value),
                      static_cast<int>(inView));
    } else {
        std::snprintf(text, sizeof text, "%d sat", static_cast<int>(status.satellitesUsed.value));
    }
    put(4, status.satellitesUsed, text);
    // This has to follow `put`, which has just written "--" for the unknown count. With 9
    // satellites in view the item becomes "0/9 sat" and is marked current.
    if (status.satellitesUsed.known == 0 && inView >= 0) {
        std::snprintf(text, sizeof text, "0/%d sat", static_cast<int>(inView));
        SetText(items[4].text, text);
        items[4].current = 1;
    }

    // The fix: GSA's mode, with what GGA's quality adds to it, and the HDOP.
    static const char* const kQualities[] = {"", "", " DGPS", " PPS", " RTK", " float", " DR"};
    const bool moded = status.fixMode.known != 0;
    const int32_t mode = moded ? static_cast<int32_t>(status.fixMode.value) : 0;
    const int32_t quality =
        status.quality.known != 0 ? static_cast<int32_t>(status.quality.value) : 0;
    // The range test keeps an unexpected quality from reading past the table; such a value adds
    // nothing. Mode 3 with quality 2 and an HDOP of 0.9 reads "3D DGPS 0.9".
    const char* added = quality >= 0 && quality < 7 ? kQualities[quality] : "";
    // The first HDOP wins while it is current, or when GSA has given none; otherwise GSA's is
    // shown, even if it is old itself.
    const StatusValue& hdop =
        StatusCurrent(status.hdop, now) || status.gsaHdop.known == 0 ? status.hdop : status.gsaHdop;
    const char* base = mode == 3 ? "3D" : mode == 2 ? "2D" : quality > 0 ? "fix" : "no fix";
    if (hdop.known != 0 && (mode >= 2 || quality > 0)) {
        std::snprintf(text, sizeof text, "%s%s ", base, added);
        const size_t length = std::strlen(text);
        AppendNumber(text + length, sizeof text - length, hdop.value, 1, "");
    } else {
        std::snprintf(text, sizeof text, "%s%s", base, added);
    }
    // The mode decides whether the item is known and current, and the quality stands in only when
    // there is no mode. With neither, `put` shows "--" rather than "no fix".
    const StatusValue& fixValue = moded ? status.fixMode : status.quality;
    put(5, fixValue, text);
    // Lost as soon as either source says so, and stale when the one it shows is.
    if (moded && status.quality.known != 0 && StatusCurrent(status.quality, now) && quality == 0 &&
        items[5].current != 0) {
        // `current` stays set, so the loss is drawn in the full text colour; an item already stale
        // keeps its last text.
        SetText(items[5].text, "no fix");
    }
}

double MetresPerScreenPixel() {
    const MapCalibration& c = appState.calibration;
    // Equal pixel coordinates would divide by zero, and equal longitudes give no scale.
    if (c.x2 == c.x1 || c.y2 == c.y1 || c.lon2 == c.lon1) return 0.0;
    // Linear between the two reference points: with latitude 10 at y 100 and 11 at y 300, a centre
    // at y 200 gives 10.5.
    const double latitude = c.lat1 + (appState.view.viewCenterY - c.y1) * (c.lat2 - c.lat1) /
                                         static_cast<double>(c.y2 - c.y1);
    // Written as a negation so that a NaN is refused too. Near the poles the parallel shrinks
    // towards nothing.
    if (!(std::fabs(latitude) < 89.9)) return 0.0;
    // The radius of the parallel on the WGS 84 ellipsoid.
    constexpr double kA = 6378137.0;
    constexpr double kE2 = 0.00669437999014;
    const double phi = latitude * M_PI / 180.0;
    const double parallel =
        kA * std::cos(phi) / std::sqrt(1.0 - kE2 * std::sin(phi) * std::sin(phi));
    const double degreesPerImagePixel = std::fabs((c.lon2 - c.lon1) / (c.x2 - c.x1));
    // The zoom is image pixels per screen pixel, so it multiplies: 0.001 degrees per image pixel
    // on the equator is about 111 m, and at zoom 2 a screen pixel spans about 223 m.
    return degreesPerImagePixel * M_PI / 180.0 * parallel * appState.view.zoom;
}

BOOL ChooseScaleBar(double metresPerPixel, int32_t mostPixels, int32_t units, ScaleBar* bar) {
    // The negated test also refuses a NaN. On every FALSE return `bar` is left untouched.
    if (!(metresPerPixel > 0.0) || mostPixels <= 0) return FALSE;
    const double smallUnit = units == kUnitsImperial ? kMetresPerFoot : 1.0;
    const double largeUnit = units == kUnitsImperial   ? kMetresPerMile
                             : units == kUnitsNautical ? kMetresPerNauticalMile
                                                       : 1000.0;
    const char* smallName = units == kUnitsImperial ? "ft" : "m";
    const char* largeName = units == kUnitsImperial ? "mi" : units == kUnitsNautical ? "nmi" : "km";
    double best = 0.0;
    char label[24] = {};
    // Tries each round length and keeps the longest that fits. In metric units at 3 m a pixel and
    // 80 pixels, the room is 240 m, so 200 m wins with a bar of 67 pixels.
    for (int32_t large = 0; large < 2; ++large) {
        const double unit = large != 0 ? largeUnit : smallUnit;
        for (double power = 1.0; power <= 1e5; power *= 10.0) {
            for (const double mantissa : {1.0, 2.0, 5.0}) {
                // Small-unit lengths up to the large unit, large-unit lengths from it on;
                // under a large unit, its tenths (0.1, 0.2, 0.5 nmi) as well.
                const double count = large != 0 ? mantissa * power / 10.0 : mantissa * power;
                const double metres = count * unit;
                // A length that reaches the large unit is left to the second pass, so 1000 m is
                // labelled "1 km".
                if (large == 0 && metres >= largeUnit) continue;
                // Nautical tenths compete with metres: in a room of 400 m, 0.2 nmi (370.4 m) beats
                // 200 m.
                if (large != 0 && count < 1.0 && units != kUnitsNautical) continue;
                if (metres / metresPerPixel > mostPixels || metres <= best) continue;
                best = metres;
                const char* name = large != 0 ? largeName : smallName;
                AppendNumber(label, sizeof label, count, count < 1.0 ? 1 : 0, " ");
                std::snprintf(label + std::strlen(label), sizeof label - std::strlen(label), "%s",
                              name);
            }
        }
    }
    if (best == 0.0) return FALSE;
    // Rounding cannot pass `mostPixels`, because the unrounded length is at most that whole
    // number.
    bar->pixels = static_cast<int32_t>(std::lround(best / metresPerPixel));
    size_t i = 0;
    for (; label[i] != 0 && i + 1 < std::size(bar->label); ++i)
        bar->label[i] = static_cast<WCHAR>(label[i]);
    bar->label[i] = 0;
    return TRUE;
}

void DrawStatusStrip(HDC screen) {
    // Cleared before the early return, so that a strip switched off reports no rows.
    appState.statusStripTop = 0;
    if (appState.statusStripOn == 0) return;
    const int32_t sw = appState.screenWidth;
    const int32_t sh = appState.screenHeight;
    HGDIOBJ previousFont = SelectStripFont(screen);
    StripItem items[kStripItems];
    FormatStripItems(GetTickCount64(), appState.statusUnits, items);
    ScaleBar bar{};
    const BOOL scaled = ChooseScaleBar(MetresPerScreenPixel(), sw / 3, appState.statusUnits, &bar);

    // The items flow into rows, left to right; the scale bar is the last item.
    RECT probe{0, 0, 0, 0};
    const int32_t lineHeight = DrawTextW(screen, u"0", 1, &probe, DT_SINGLELINE | DT_CALCRECT);
    // Read only after SelectStripFont, which sets the em: 18 gives a gap of 9 and a margin of 4.
    const int32_t gap = appState.statusFontEm / 2;
    const int32_t margin = appState.statusFontEm / 4;
    int32_t widths[kStripItems + 1];
    for (int32_t i = 0; i < kStripItems; ++i) widths[i] = TextWidth(screen, items[i].text);
    widths[kStripItems] = scaled ? bar.pixels + gap / 2 + TextWidth(screen, bar.label) : 0;
    const int32_t count = scaled ? kStripItems + 1 : kStripItems;
    int32_t rowOf[kStripItems + 1];
    int32_t xOf[kStripItems + 1];
    int32_t rows = 1;
    int32_t x = margin;
    for (int32_t i = 0; i < count; ++i) {
        // The first item of a row never wraps, so one wider than the screen still gets a row and
        // leaves no empty one before it. With sw 240, margin 4 and gap 9, widths of 90, 60 and 70
        // put the third at x 172; it would end at 242, past 236, and starts a new row.
        if (x > margin && x + widths[i] > sw - margin) {
            ++rows;
            x = margin;
        }
        rowOf[i] = rows - 1;
        xOf[i] = x;
        x += widths[i] + gap;
    }
    // The height is known only once the rows are counted; two rows of 20 with a margin of 4 on a
    // 320 screen start at 272.
    const int32_t top = sh - rows * lineHeight - 2 * margin;
    BitBlt(screen, 0, top, sw, sh - top, nullptr, 0, 0, kBand);
    appState.statusStripTop = top;

    SetBkMode(screen, TRANSPARENT);
    for (int32_t i = 0; i < kStripItems; ++i) {
        SetTextColor(screen, items[i].current != 0 ? kText : kStaleText);
        RECT rect{xOf[i], top + margin + rowOf[i] * lineHeight, sw, sh};
        DrawTextW(screen, items[i].text, -1, &rect, DT_SINGLELINE | DT_NOPREFIX);
    }
    if (scaled) {
        // A bar with end ticks, then its length; the calibration is no reading, so never stale.
        const int32_t left = xOf[kStripItems];
        const int32_t rowTop = top + margin + rowOf[kStripItems] * lineHeight;
        const int32_t y = rowTop + lineHeight * 2 / 3;
        const int32_t thick = appState.statusFontEm / 6 > 2 ? appState.statusFontEm / 6 : 2;
        // The pen is kept with the font, so that a paint allocates nothing.
        HGDIOBJ previous = SelectObject(screen, appState.statusPen);
        if (previous == nullptr || appState.statusPenWidth != thick) {
            // GDI does not delete a pen that is selected in a device context, so the old one is
            // taken out first.
            if (previous != nullptr) SelectObject(screen, previous);
            if (appState.statusPen != nullptr) DeleteObject(appState.statusPen);
            appState.statusPen = CreatePen(PS_SOLID, thick, kText);
            appState.statusPenWidth = thick;
            previous = SelectObject(screen, appState.statusPen);
        }
        const POINT line[] = {{left, rowTop + lineHeight / 3},
                              {left, y},
                              {left + bar.pixels, y},
                              {left + bar.pixels, rowTop + lineHeight / 3}};
        Polyline(screen, line, 4);
        SelectObject(screen, previous);
        SetTextColor(screen, kText);
        // The half gap must match the one in `widths`, or the label would outgrow the room the
        // layout gave it.
        RECT rect{left + bar.pixels + gap / 2, rowTop, sw, sh};
        DrawTextW(screen, bar.label, -1, &rect, DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(screen, previousFont);
}
