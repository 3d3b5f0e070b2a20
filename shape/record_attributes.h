// Applies one attribute record to the drawing state of MapSurface before its shape is drawn.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "shape/byte_view.h"
#include "shape/dbf_reader.h"

// Reads record i into `attributes` (its labelText is what the shape's label shows) and, in
// this order: with a label field, draws text on MapSurface transparently in the user pen
// colour (penRed, penGreen, penBlue, without penIntensity); with autoColor on, sets penSize
// from the road class, then runs the layer classes over the feature class, selecting the pen
// of the last matching row and setting the label colour it gives. A record matching no row
// leaves the pen that was selected. FALSE for a record the file does not have, changing
// nothing.
BOOL ApplyRecordAttributes(const AttributeLayout& layout, FileWindow* dbf, int32_t i,
                           RecordAttributes* attributes);
