#include "shape/shape_style.h"

#include "base/app_state.h"

namespace {

BYTE ScaledComponent(int32_t value, float factor) {
    return static_cast<BYTE>(static_cast<uint32_t>(static_cast<float>(value) * factor) & 0xFFu);
}

}  // namespace

COLORREF StylePenColour() {
    const float factor = 1.0f / appState.penIntensity;
    return RGB(ScaledComponent(appState.penRed, factor), ScaledComponent(appState.penGreen, factor),
               ScaledComponent(appState.penBlue, factor));
}

void MakeStylePen() {
    HPEN pen = CreatePen(PS_SOLID, appState.penSize, StylePenColour());
    if (pen == nullptr) return;
    SelectObject(appState.mapSurfaceDc, pen);
    // The previous load's pen is no longer selected here, or a class pen replaced it.
    if (appState.stylePen != nullptr) DeleteObject(appState.stylePen);
    appState.stylePen = pen;
}
