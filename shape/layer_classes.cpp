#include "shape/layer_classes.h"

namespace {

constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kDarkBlue = RGB(0, 0, 170);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kNoLabel = 0;

// strstr for the short texts of attribute fields, called a few times for every record: the
// library's search sets up more than these few bytes need.
bool Holds(const char* text, const char* word) {
    for (; *text != 0; ++text) {
        if (*text != word[0]) continue;
        int32_t k = 1;
        while (word[k] != 0 && text[k] == word[k]) ++k;
        if (word[k] == 0) return true;
    }
    return false;
}

}  // namespace

const LayerClassRow kLayerClassTable[kLayerClassCount] = {
    {"Buil", 1, 1, kYellow, 1, kYellow},
    {"Settle", 1, 1, kYellow, 1, kYellow},
    {"Pipe", 1, 1, RGB(170, 0, 170), 1, kYellow},
    {"Power", 1, 1, RGB(255, 0, 255), 1, kYellow},
    {"River", 1, 1, kDarkBlue, 1, kBlue},
    {"Dam", 1, 1, kDarkBlue, 1, kBlue},
    {"Stream", 1, 1, kDarkBlue, 1, kBlue},
    {"Water", 2, 2, kBlue, 1, kBlue},
    {"Tank", 2, 2, kBlue, 1, kBlue},
    {"Trail", 1, 1, RGB(170, 170, 0), 1, kBlue},
    {"Trees", 2, 2, RGB(0, 170, 0), 0, kNoLabel},
    {"Road", 0, 0, RGB(170, 170, 170), 0, kNoLabel},
    {"Rail", 3, 3, RGB(170, 0, 0), 0, kNoLabel},
    {"Grass", 1, 1, RGB(0, 100, 0), 0, kNoLabel},
    {"Scrub", 1, 1, RGB(0, 100, 0), 0, kNoLabel},
    {"Contour", 1, 1, RGB(0, 170, 0), 0, kNoLabel},
    {"Crop", 2, 2, RGB(0, 200, 0), 0, kNoLabel},
    {"Coast", 1, 1, kWhite, 0, kNoLabel},
    {"Bound", 1, 1, kWhite, 0, kNoLabel},
    {"Admin", 1, 1, kWhite, 0, kNoLabel},
};

LayerClassStyle ApplyLayerClassTable(const char* classText, int32_t* penSize) {
    // The bytes the text holds: a row whose word starts with another is passed over without
    // a search, which leaves few searches for a record.
    bool holdsByte[256] = {};
    for (const char* at = classText; *at != 0; ++at)
        holdsByte[static_cast<unsigned char>(*at)] = true;
    LayerClassStyle style{};
    for (const LayerClassRow& row : kLayerClassTable) {
        if (!holdsByte[static_cast<unsigned char>(row.word[0])] || !Holds(classText, row.word)) {
            continue;
        }
        if (row.penSize != 0) *penSize = row.penSize;
        style.penMade = 1;
        style.penWidth = row.penWidth != 0 ? row.penWidth : *penSize;
        style.penColour = row.penColour;
        if (row.setsLabelColour) {
            style.labelColourSet = 1;
            style.labelColour = row.labelColour;
        }
    }
    return style;
}

int32_t RoadClassPenSize(const char* roadClassText) {
    int32_t size = 2;
    if (Holds(roadClassText, "Secondary")) size = 3;
    if (Holds(roadClassText, "Primary")) size = 5;
    if (Holds(roadClassText, "Unknown")) size = 2;
    return size;
}
