/*
 * Decides whether a layer's coordinates need converting, and converts its box to degrees. A null
 * from OpenLayerSystem means the coordinates are taken as degrees.
 */
#include "shape/layer_system.h"

HGEOSYSTEM OpenLayerSystem(HWND owner, const char* prjText) {
    if (prjText == nullptr) return nullptr;
    int32_t kind = 0;
    HGEOSYSTEM system = OpenCoordinateSystem(prjText, &kind);
    if (system == nullptr) {
        MessageBoxW(owner,
                    u"Warning! can't read the .prj file: the layer is drawn as if in degrees",
                    u"Shapefile Warning", MB_OK);
        return nullptr;
    }
    // Degrees need no conversion, so the system is closed here; one returned below stays open for
    // the caller.
    if (kind == GEOSYSTEM_DEGREES) {
        CloseCoordinateSystem(system);
        return nullptr;
    }
    return system;
}

BOOL LayerBoxInDegrees(HGEOSYSTEM system, ShapeIndex* index) {
    // Collected apart so that a failed conversion leaves the index's box unchanged.
    double west = 0, south = 0, east = 0, north = 0;
    if (!BoxToDegrees(system, index->xMin, index->yMin, index->xMax, index->yMax, &west, &south,
                      &east, &north)) {
        return FALSE;
    }
    index->xMin = west;
    index->yMin = south;
    index->xMax = east;
    index->yMax = north;
    return TRUE;
}
