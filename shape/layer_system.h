// The coordinate system of a shapefile layer, as its .prj names it. A layer in degrees is
// drawn as read; one in a projected system (UTM metres and the like) has its vertices and its
// box turned into degrees first.
#pragma once

#include "platform/platform.h"
#include "shape/shape_reader.h"

// The system of a layer whose .prj holds `prjText` (null without a .prj): null for degrees.
// A .prj that PROJ cannot read shows one warning over `owner` and the layer is drawn as if in
// degrees. Close the result with CloseCoordinateSystem.
HGEOSYSTEM OpenLayerSystem(HWND owner, const char* prjText);

// The index's box in degrees for a layer in `system`: the smallest box holding its edges.
// FALSE, the index unchanged, when PROJ cannot place it.
BOOL LayerBoxInDegrees(HGEOSYSTEM system, ShapeIndex* index);
