/*
 * Decides whether a layer's coordinates need turning into degrees, and turns its box when they do.
 * OpenLayerSystem returns an open system only for a layer to be converted; null covers degrees, no
 * .prj and the failures it warns of. Once a system is open, each path that returns null closes it
 * first. LayerBoxInDegrees needs a system that was returned, not null.
 */
#include "shape/layer_system.h"

#include <string>

namespace {

constexpr LPCWSTR kWarningCaption = u"Shapefile Warning";

}  // namespace

HGEOSYSTEM OpenLayerSystem(HWND owner, const ShapeSetFiles& files, const ShapeIndex& index,
                           int32_t warn) {
    if (files.prjText == nullptr && files.prjUnreadable == 0) return nullptr;
    int32_t kind = 0;
    // An unreadable .prj has no text, so it leaves the system null and shares the warning for text
    // that cannot be parsed.
    HGEOSYSTEM system =
        files.prjText != nullptr ? OpenCoordinateSystem(files.prjText, &kind) : nullptr;
    if (system == nullptr) {
        if (warn == 0) return nullptr;
        MessageBoxW(owner,
                    u"Warning! can't read the .prj file: the layer is drawn as if in degrees",
                    kWarningCaption, MB_OK);
        return nullptr;
    }
    if (kind == GEOSYSTEM_DEGREES) {
        CloseCoordinateSystem(system);
        return nullptr;
    }
    // The box's centre tried once: a system that needs a grid that is not installed places no
    // vertex at all.
    double longitude = 0, latitude = 0;
    char grid[64];
    // Both conditions must hold: a centre that fails for some reason other than a missing grid
    // keeps the system.
    if (!CoordinatesToDegrees(system, (index.xMin + index.xMax) / 2, (index.yMin + index.yMax) / 2,
                              &longitude, &latitude) &&
        MissingGridName(system, grid, sizeof grid)) {
        if (warn == 0) {
            CloseCoordinateSystem(system);
            return nullptr;
        }
        // Widened byte by byte, as every text the program shows.
        const std::string text = std::string(
                                     "Warning! can't read the .prj file: it needs the "
                                     "grid ") +
                                 grid +
                                 ", which is not installed; the layer is drawn as if in degrees";
        MessageBoxW(owner, std::u16string(text.begin(), text.end()).c_str(), kWarningCaption,
                    MB_OK);
        CloseCoordinateSystem(system);
        return nullptr;
    }
    return system;
}

BOOL LayerBoxInDegrees(HGEOSYSTEM system, ShapeIndex* index) {
    double west = 0, south = 0, east = 0, north = 0;
    if (!BoxToDegrees(system, index->xMin, index->yMin, index->xMax, index->yMax, &west, &south,
                      &east, &north)) {
        return FALSE;
    }
    // Stored only once the whole box is placed, so the index never mixes degrees with projected
    // units.
    index->xMin = west;
    index->yMin = south;
    index->xMax = east;
    index->yMax = north;
    return TRUE;
}
