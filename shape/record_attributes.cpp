#include "shape/record_attributes.h"

#include "base/app_state.h"
#include "shape/layer_classes.h"

namespace {

BYTE ColourComponent(int32_t value) {
    return static_cast<BYTE>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Only the last pen of a record's rows would stay selected, so only that one is made; the
// records of a layer mostly ask for the pen of the one before, which is selected again.
void SelectClassPen(const LayerClassStyle& style) {
    if (appState.layerClassPen != nullptr && appState.layerClassPenWidth == style.penWidth &&
        appState.layerClassPenColour == style.penColour &&
        SelectObject(appState.mapSurfaceDc, appState.layerClassPen) != nullptr) {
        return;
    }
    HPEN pen = CreatePen(PS_SOLID, style.penWidth, style.penColour);
    if (pen == nullptr) return;
    SelectObject(appState.mapSurfaceDc, pen);
    // The pen of an earlier record is no longer selected here; one still selected elsewhere
    // is refused by DeleteObject and stays.
    if (appState.layerClassPen != nullptr) DeleteObject(appState.layerClassPen);
    appState.layerClassPen = pen;
    appState.layerClassPenWidth = style.penWidth;
    appState.layerClassPenColour = style.penColour;
}

}  // namespace

BOOL ApplyRecordAttributes(const AttributeLayout& layout, FileWindow* dbf, int32_t i,
                           RecordAttributes* attributes) {
    if (!ReadRecordAttributes(layout, dbf, i, appState.autoColor, attributes)) return FALSE;
    HDC surface = appState.mapSurfaceDc;
    if (layout.labelField.present) {
        SetBkMode(surface, TRANSPARENT);
        SetTextColor(surface,
                     RGB(ColourComponent(appState.penRed), ColourComponent(appState.penGreen),
                         ColourComponent(appState.penBlue)));
    }
    if (appState.autoColor == 0) return TRUE;
    if (layout.roadClassField.present) {
        appState.penSize = RoadClassPenSize(attributes->roadClassText);
    }
    if (layout.classField.present) {
        const LayerClassStyle style =
            ApplyLayerClassTable(attributes->classText, &appState.penSize);
        if (style.penMade) SelectClassPen(style);
        if (style.labelColourSet) SetTextColor(surface, style.labelColour);
    }
    return TRUE;
}
