// Reading the points of a GPX file (1.1, or 1.0): waypoints, route points and track points in
// the order they stand, each with its coordinates, the time of day of its <time>, and the texts
// of its <name> and <desc>; and the file's own description. The XML is parsed by the
// platform's reader; a file with a document type declaration is refused with the rest of
// malformed XML.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// A file larger than this is refused unread: a day of fixes every second with their extensions
// is a third of it.
constexpr int32_t kLargestGpxFile = 32 << 20;
// A name or description longer than this refuses the file; the notebook holds far less.
constexpr int32_t kLongestGpxText = 256 << 10;

constexpr int32_t kGpxWaypoint = 0;
constexpr int32_t kGpxRoutePoint = 1;
constexpr int32_t kGpxTrackPoint = 2;

struct GpxPoint {
    int32_t kind;  // kGpxWaypoint, kGpxRoutePoint or kGpxTrackPoint
    float latitude;
    float longitude;
    int32_t hasTime;
    float time;  // UTC time of day as hhmmss with its fraction
    // UTF-8 texts, not terminated; null when the point has none
    const char* name;
    int32_t nameLength;
    const char* description;
    int32_t descriptionLength;
};

// What a reading hands on. `point` is called for every point as its element ends; its texts
// live until it returns. `description` gets the text of <metadata><desc>. Either may be null.
struct GpxSink {
    void* context;
    void (*point)(void* context, const GpxPoint& point);
    void (*description)(void* context, const char* text, int32_t length);
};

// FALSE for bytes that are not well-formed XML or pass the XML reader's bounds (kDeepestXml,
// kLongestXmlMarkup), are not a <gpx> document, or hold a point whose latitude or longitude is
// missing, no number, or out of range (beyond 90 or 180 degrees); the sink may have been given
// points before the fault was found. A <time> that is no dateTime leaves its point without a
// time.
BOOL ReadGpx(const char* bytes, int32_t length, const GpxSink& sink);
