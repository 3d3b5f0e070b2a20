// The coordinate system of a shapefile layer, as its .prj names it. A layer in degrees is
// drawn as read; one in a projected system (UTM metres and the like) has its vertices and its
// box turned into degrees first.
#pragma once

#include "platform/platform.h"
#include "shape/shape_reader.h"
#include "shape/shape_set_files.h"

// The system of the layer of `files`, whose index is `index`, as its .prj names it: null for
// degrees and without a .prj. A .prj that cannot be read (too large, no regular file), that
// PROJ cannot read, or whose system needs a grid that is not installed (found by placing the
// box's centre once) shows one warning over `owner`, the last naming the grid, and the layer is
// drawn as if in degrees; without `warn` the same choice is made silently (a layer drawn
// again). Close the result with CloseCoordinateSystem.
HGEOSYSTEM OpenLayerSystem(HWND owner, const ShapeSetFiles& files, const ShapeIndex& index,
                           int32_t warn = 1);

// The index's box in degrees for a layer in `system`: the smallest box holding its edges.
// FALSE, the index unchanged, when PROJ cannot place it.
BOOL LayerBoxInDegrees(HGEOSYSTEM system, ShapeIndex* index);
