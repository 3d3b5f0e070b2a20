/*
 * Turns the XML parser's callbacks into finished points and hands them to the caller's sink,
 * keeping only one point in memory at a time. OnStart notes where in the document the parser
 * stands and opens a point or a text, OnText fills the open text, and OnEnd closes it and delivers
 * the point. They share one Reading, whose depth rises and falls with the elements. The four text
 * buffers are reused from point to point and freed when parsing is over.
 */
#include "logs/gpx_reader.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "logs/gpx_format.h"
#include "logs/gpx_times.h"
#include "platform/xml/xml_reader.h"

namespace {

enum Element : int32_t {
    kOther,
    kGpx,
    kMetadata,
    kWpt,
    kRte,
    kRtept,
    kTrk,
    kTrkseg,
    kTrkpt,
    kName,
    kDesc,
    kTime
};

struct ElementName {
    const char* name;
    Element element;
};

constexpr ElementName kElements[] = {
    {"gpx", kGpx},     {"metadata", kMetadata}, {"wpt", kWpt},       {"rte", kRte},
    {"rtept", kRtept}, {"trk", kTrk},           {"trkseg", kTrkseg}, {"trkpt", kTrkpt},
    {"name", kName},   {"desc", kDesc},         {"time", kTime},
};

// Elements deeper than this are never GPX's own: <gpx><trk><trkseg><trkpt><time> is five deep.
constexpr int32_t kDeepest = 8;

// A growing buffer without a terminator. Setting length to 0 empties it and keeps the memory for
// the next use.
struct Text {
    char* bytes;
    int32_t length;
    int32_t capacity;
};

// The state of one parse. Entries of path above the current depth are left over from closed
// elements and mean nothing.
struct Reading {
    const GpxSink* sink;
    int32_t depth;
    Element path[kDeepest + 1];  // path[d] is the element at depth d, path[0] the document
    GpxPoint point;
    int32_t pointDepth;  // 0 outside a point
    Text* collecting;    // the text the open element fills, or null
    int32_t collectingDepth;
    Text name;
    Text description;
    Text time;
    Text fileDescription;
};

// GPX 1.1, GPX 1.0, or no namespace at all, as some writers leave it.
Element ElementOf(const char* name) {
    // A name in a namespace arrives as the namespace, a space and the local name; one without a
    // space has no namespace and is looked up as it is.
    if (const char* local = std::strrchr(name, ' ')) {
        const std::string_view space(name, static_cast<size_t>(local - name));
        if (space != "http://www.topografix.com/GPX/1/1" &&
            space != "http://www.topografix.com/GPX/1/0") {
            return kOther;
        }
        name = local + 1;
    }
    for (const ElementName& known : kElements) {
        if (std::strcmp(known.name, name) == 0) return known.element;
    }
    return kOther;
}

bool Append(Text& text, const char* bytes, int32_t length) {
    // Subtracting on the right keeps the test from overflowing, since text.length never exceeds
    // kLongestGpxText.
    if (length > kLongestGpxText - text.length) return false;
    if (text.length + length > text.capacity) {
        // The spare 256 bytes save a reallocation for each small piece: with 100 bytes held and
        // 300 arriving, the capacity becomes 656.
        const int32_t capacity = text.length + length + 256;
        char* grown = static_cast<char*>(std::realloc(text.bytes, static_cast<size_t>(capacity)));
        // The old buffer still belongs to text after a failed realloc, and ReadGpx frees it.
        if (grown == nullptr) return false;
        text.bytes = grown;
        text.capacity = capacity;
    }
    std::memcpy(text.bytes + text.length, bytes, static_cast<size_t>(length));
    text.length += length;
    return true;
}

bool ReadCoordinates(const char** attributes, GpxPoint& point) {
    const char* latitude = nullptr;
    const char* longitude = nullptr;
    // Attributes come as name and value pairs ended by a null name, hence the step of two.
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
        if (std::strcmp(a[0], "lat") == 0) latitude = a[1];
        if (std::strcmp(a[0], "lon") == 0) longitude = a[1];
    }
    double lat = 0.0;
    double lon = 0.0;
    if (latitude == nullptr || longitude == nullptr || !ParseCoordinate(latitude, lat) ||
        !ParseCoordinate(longitude, lon) || !LatitudeInRange(lat) || !LongitudeInRange(lon)) {
        return false;
    }
    point.latitude = static_cast<float>(lat);
    point.longitude = static_cast<float>(lon);
    return true;
}

// An element counts as a point only in its proper place: a <trkpt> must be at depth 4 inside
// <trk><trkseg>, so one directly under <trk> is ignored. The root needs no test here, as OnStart
// refuses any but <gpx>.
int32_t PointKind(Element element, const Element* path, int32_t depth) {
    if (element == kWpt && depth == 2) return kGpxWaypoint;
    if (element == kRtept && depth == 3 && path[2] == kRte) return kGpxRoutePoint;
    if (element == kTrkpt && depth == 4 && path[3] == kTrkseg && path[2] == kTrk) {
        return kGpxTrackPoint;
    }
    return -1;
}

BOOL OnStart(void* context, const char* name, const char** attributes) {
    auto& r = *static_cast<Reading*>(context);
    const int32_t depth = ++r.depth;
    const Element element = ElementOf(name);
    if (depth == 1) {
        r.path[1] = element;
        return element == kGpx ? TRUE : FALSE;
    }
    // The depth is counted even here, so that OnEnd stays in step, but path has no room for the
    // element.
    if (depth > kDeepest) return TRUE;
    r.path[depth] = element;
    if (r.collecting != nullptr) return TRUE;  // markup inside a text element is not its text
    // Points are looked for only outside a point, so one nested in another's extensions does not
    // start a new one.
    if (r.pointDepth == 0) {
        const int32_t kind = PointKind(element, r.path, depth);
        if (kind >= 0) {
            r.point = GpxPoint{};
            r.point.kind = kind;
            r.pointDepth = depth;
            // Emptied so that a point without a name, description or time does not inherit those
            // of the point before.
            r.name.length = r.description.length = r.time.length = 0;
            return ReadCoordinates(attributes, r.point) ? TRUE : FALSE;
        }
        if (element == kDesc && depth == 3 && r.path[2] == kMetadata) {
            r.fileDescription.length = 0;
            r.collecting = &r.fileDescription;
            r.collectingDepth = depth;
        }
        return TRUE;
    }
    // Only direct children count: a <name> inside a point's <extensions> is one level too deep and
    // is passed over.
    if (depth == r.pointDepth + 1) {
        Text* text = element == kName   ? &r.name
                     : element == kDesc ? &r.description
                     : element == kTime ? &r.time
                                        : nullptr;
        if (text != nullptr) {
            // When a point has two <name> elements, the later one replaces the earlier.
            text->length = 0;
            r.collecting = text;
            r.collectingDepth = depth;
        }
    }
    return TRUE;
}

void FinishPoint(Reading& r) {
    GpxPoint& point = r.point;
    // The length is tested first because the buffer is still null until some text has been
    // collected.
    point.hasTime = r.time.length > 0 && ParseGpxTime(r.time.bytes, r.time.length, point.time);
    if (!point.hasTime) point.time = 0.0f;
    // An empty text leaves the pointer null, as GpxPoint{} set it, so an empty <name/> looks the
    // same as none.
    if (r.name.length > 0) {
        point.name = r.name.bytes;
        point.nameLength = r.name.length;
    }
    if (r.description.length > 0) {
        point.description = r.description.bytes;
        point.descriptionLength = r.description.length;
    }
    if (r.sink->point != nullptr) r.sink->point(r.sink->context, point);
}

BOOL OnEnd(void* context, const char*) {
    auto& r = *static_cast<Reading*>(context);
    // The depth is still that of the element now ending, which is why it is lowered last. Markup
    // inside a text ends at a greater depth and leaves the collecting open.
    if (r.collecting != nullptr && r.depth == r.collectingDepth) {
        if (r.collecting == &r.fileDescription && r.sink->description != nullptr) {
            // An empty <desc> is handed on too, with length 0 and possibly null bytes.
            r.sink->description(r.sink->context, r.fileDescription.bytes, r.fileDescription.length);
        }
        r.collecting = nullptr;
    }
    if (r.pointDepth != 0 && r.depth == r.pointDepth) {
        FinishPoint(r);
        r.pointDepth = 0;
    }
    --r.depth;
    return TRUE;
}

BOOL OnText(void* context, const char* text, int32_t length) {
    auto& r = *static_cast<Reading*>(context);
    if (r.collecting == nullptr) return TRUE;
    // The parser may deliver one text in several pieces, so each is appended. A text over the
    // limit or a failed allocation ends in FALSE.
    return Append(*r.collecting, text, length) ? TRUE : FALSE;
}

}  // namespace

BOOL ReadGpx(const char* bytes, int32_t length, const GpxSink& sink) {
    if (bytes == nullptr || length < 0 || length > kLargestGpxFile) return FALSE;
    // Zeroed, so that every buffer starts as null with capacity 0, which realloc and free both
    // accept.
    Reading reading{};
    reading.sink = &sink;
    const XmlHandler handler{&reading, OnStart, OnEnd, OnText};
    const BOOL parsed = ParseXml(bytes, static_cast<size_t>(length), handler);
    for (Text* text :
         {&reading.name, &reading.description, &reading.time, &reading.fileDescription}) {
        std::free(text->bytes);
    }
    return parsed;
}
