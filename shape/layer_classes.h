// The layer classes: pen and label colours and widths chosen by words in a record's feature
// class and road class texts (words match anywhere in the text, case included).
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct LayerClassRow {
    const char* word;
    int32_t penSize;   // what penSize becomes; 0 leaves it
    int32_t penWidth;  // of the pen made; 0 takes penSize as it then is
    COLORREF penColour;
    int32_t setsLabelColour;
    COLORREF labelColour;
};

constexpr int32_t kLayerClassCount = 20;

// In the order applied: a later row that matches overrides an earlier one.
extern const LayerClassRow kLayerClassTable[kLayerClassCount];

// The outcome of the table for one class text.
struct LayerClassStyle {
    int32_t penMade;  // some row matched; the pen below is the last one made
    int32_t penWidth;
    COLORREF penColour;
    int32_t labelColourSet;
    COLORREF labelColour;
};

// Runs kLayerClassTable from its first row to its last over `classText`, changing *penSize as
// each matching row says.
LayerClassStyle ApplyLayerClassTable(const char* classText, int32_t* penSize);

// The pen size a road-class text gives: 2, "Secondary" 3, "Primary" 5, "Unknown" 2, applied
// in that order.
int32_t RoadClassPenSize(const char* roadClassText);
