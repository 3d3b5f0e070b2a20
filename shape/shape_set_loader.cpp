#include "shape/shape_set_loader.h"

#include "base/app_state.h"
#include "base/file_names.h"
#include "shape/dbf_reader.h"
#include "shape/generated_surface.h"
#include "shape/layer_system.h"
#include "shape/record_attributes.h"
#include "shape/shape_rasteriser.h"
#include "shape/shape_reader.h"
#include "shape/shape_set_files.h"
#include "shape/shape_style.h"

namespace {

[[maybe_unused]] constexpr LPCWSTR kWarningCaption = u"Shapefile Warning";

// Ends a failed load: the message of `status`, none for kShapeReadOk, then the files closed
// and the layer's system freed.
BOOL Refuse(HWND owner, int32_t status, ShapeSetFiles* files, HGEOSYSTEM system) {
    const ShapeFailureText failure = ShapeReadFailureText(status);
    if (failure.text != nullptr) MessageBoxW(owner, failure.text, failure.caption, MB_OK);
    CloseShapeSetFiles(files);
    CloseCoordinateSystem(system);
    return FALSE;
}

LayerStyle CurrentStyle() {
    return {appState.penSize,      appState.penRed,    appState.penGreen, appState.penBlue,
            appState.penIntensity, appState.autoColor, appState.labelsOn};
}

void UseStyle(const LayerStyle& style) {
    appState.penSize = style.penSize;
    appState.penRed = style.penRed;
    appState.penGreen = style.penGreen;
    appState.penBlue = style.penBlue;
    appState.penIntensity = style.penIntensity;
    appState.autoColor = style.autoColor;
    appState.labelsOn = style.labelsOn;
}

// Draws every record of the set at `path` onto MapSurface, without a message. Records that
// cannot reach the surface are passed over, their attributes applied all the same (a record's
// pen and colours carry over to the next one's).
void DrawLayerQuietly(LPCWSTR path) {
    // On a surface of unknown size every record is drawn.
    BITMAP surface{};
    const bool sized = GetObjectW(GetCurrentObject(appState.mapSurfaceDc, OBJ_BITMAP),
                                  sizeof surface, &surface) != 0;
    ShapeSetFiles files;
    if (!OpenShapeSetFiles(path, &files)) return;
    ShapeIndex index{};
    if (ReadShapeIndex(&files.shp, &files.shx, &index) == kShapeReadOk) {
        HGEOSYSTEM system = OpenLayerSystem(nullptr, files, index, 0);
        AttributeLayout layout{};
#if EDITION_ROVINA2
        const BOOL located = LocateHeldAttributeFields(&files.dbf, &layout);
#else
        const BOOL located = LocateAttributeFields(&files.dbf, index.recordCount, &layout);
#endif
        if (located) {
            MakeStylePen();
            ShapeWalk walk{};
            StartShapeWalk(&files.shp, &files.shx, index, &walk);
            ShapeRecord record{};
            RecordAttributes attributes{};
            while (NextShapeRecord(&walk, &record) == kShapeReadOk) {
                ApplyRecordAttributes(layout, &files.dbf, record.index, &attributes);
                if (!sized ||
                    RecordMayReachSurface(record, system, surface.bmWidth, surface.bmHeight)) {
                    DrawShapeRecord(record, attributes.labelText, layout.labelField.present,
                                    system);
                }
            }
        }
        CloseCoordinateSystem(system);
    }
    CloseShapeSetFiles(&files);
}

}  // namespace

void DrawShownLayersOn(HDC dc, int32_t left, int32_t top) {
    HDC surface = appState.mapSurfaceDc;
    const MapCalibration calibration = appState.calibration;
    // The calibration is linear in pixels: moving its reference pixels moves the whole map.
    appState.mapSurfaceDc = dc;
    appState.calibration.x1 -= left;
    appState.calibration.x2 -= left;
    appState.calibration.y1 -= top;
    appState.calibration.y2 -= top;
    // Each layer in the styles it was loaded with, whatever the Shape menu says now.
    const LayerStyle style = CurrentStyle();
    for (int32_t k = 0; k < appState.shownLayerCount; ++k) {
        UseStyle(appState.shownLayerStyles[k]);
        DrawLayerQuietly(appState.shownLayerPaths[k]);
    }
    UseStyle(style);
    appState.calibration = calibration;
    appState.mapSurfaceDc = surface;
}

BOOL LoadShapeSet(HWND owner, LPCWSTR path) {
    ShapeSetFiles files;
    if (!OpenShapeSetFiles(path, &files)) return FALSE;
    ShapeIndex index{};
    int32_t status = ReadShapeIndex(&files.shp, &files.shx, &index);
    if (status != kShapeReadOk) return Refuse(owner, status, &files, nullptr);
    HGEOSYSTEM system = OpenLayerSystem(owner, files, index);

    // A loaded map keeps its calibration; only a first layer sizes and calibrates a surface,
    // and a box without width or height gives neither.
    if (appState.mapLoaded == 0) {
        ShapeIndex box = index;
        if ((system != nullptr && !LayerBoxInDegrees(system, &box)) || !ShapeBoxUsable(box) ||
            !CreateMapSurface(owner, box)) {
            return Refuse(owner, kShapeReadOk, &files, system);
        }
    }

    AttributeLayout layout{};
#if EDITION_ROVINA2
    // The load goes on with the records the attribute file has, which may be fewer than its
    // header counts; the index's other records get no attributes.
    int32_t attributeRecords = 0;
    if (ReadAttributeRecordCount(&files.dbf, &attributeRecords) &&
        attributeRecords != index.recordCount) {
        MessageBoxW(owner, u"Warning! DBF record size does not match! Files may be corrupt!",
                    kWarningCaption, MB_OK);
    }
    const BOOL located = LocateHeldAttributeFields(&files.dbf, &layout);
#else
    const BOOL located = LocateAttributeFields(&files.dbf, index.recordCount, &layout);
#endif
    if (!located) {
        MessageBoxW(owner, kDbfMismatchText, u"Shape file", MB_OK);
        return Refuse(owner, kShapeReadOk, &files, system);
    }

    MakeStylePen();
    ShapeWalk walk{};
    StartShapeWalk(&files.shp, &files.shx, index, &walk);
    ShapeRecord record{};
    RecordAttributes attributes{};
    while ((status = NextShapeRecord(&walk, &record)) == kShapeReadOk) {
        if (record.indexDisagrees) {
            MessageBoxW(owner, u"Warning! shp or shx file is wrong!", kWarningCaption, MB_OK);
        }
        // A record the attribute file does not hold is drawn without attributes.
        ApplyRecordAttributes(layout, &files.dbf, record.index, &attributes);
        DrawShapeRecord(record, attributes.labelText, layout.labelField.present, system);
    }
    // A walk that stopped part-way keeps its records on the surface but out of the backup.
    if (status != kShapeWalkDone) return Refuse(owner, status, &files, system);

    SaveBackupImage();
    CloseShapeSetFiles(&files);
    CloseCoordinateSystem(system);
    // Kept for the next start's map (Keep settings); the list holds the first few layers.
    if (appState.shownLayerCount < kMostShownLayers &&
        GetFullPathNameW(path, kPathCapacity, appState.shownLayerPaths[appState.shownLayerCount],
                         nullptr)) {
        appState.shownLayerStyles[appState.shownLayerCount] = CurrentStyle();
        ++appState.shownLayerCount;
    }
    appState.tiledMap.drawLayers = DrawShownLayersOn;
    return TRUE;
}
