// The main (.shp) and index (.shx) files of a shapefile set, read through windows that move
// along them (shape/file_window.h), each part from a bounds-checked view. Offsets are bytes; "big"
// and "little" give the byte order.
//   .shx header  0 big file code 9994 (00 00 27 0A)   24 big file length in 16-bit words
//                36, 44, 52, 60 little doubles Xmin, Ymin, Xmax, Ymax
//   .shx record i at 100 + 8 i: 0 big offset of .shp record i in 16-bit words
//   .shp record: 0 big record number   4 big content length in 16-bit words
//                8 little shape type, then the shape's data
// The .shp header is not read: only its 100 bytes must be there.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "shape/byte_view.h"
#include "shape/file_window.h"

constexpr int32_t kShapeNull = 0;
constexpr int32_t kShapePoint = 1;
constexpr int32_t kShapePolyLine = 3;
constexpr int32_t kShapePolygon = 5;
constexpr int32_t kShapeMultiPoint = 8;

// Results of the readers; each failure has its message (ShapeReadFailureText).
constexpr int32_t kShapeReadOk = 0;
constexpr int32_t kShapeWalkDone = 1;         // every record has been walked
constexpr int32_t kShapeWrongShxHeader = 2;   // the index file code is not 9994
constexpr int32_t kShapeWrongRecordSize = 3;  // record count below 0 or above kMaxShapeRecords
constexpr int32_t kShapeSetWrong = 4;  // a length, offset or count that the files do not hold

constexpr int32_t kMaxShapeRecords = 256000000;

struct ShapeIndex {
    int32_t recordCount;
    double xMin;
    double yMin;
    double xMax;
    double yMax;
};

// The walk over the main file's records, each checked against the index.
struct ShapeWalk {
    FileWindow* shp;
    FileWindow* shx;
    int32_t recordCount;
    int32_t nextRecord;
    int64_t position;  // of the next record, counted from the end of the 100-byte header
};

// One record of the main file, its counts and tables already checked against its contents:
// every part index and point lies inside the record.
struct ShapeRecord {
    int32_t index;           // also the record of the index and of the attribute file
    int32_t indexDisagrees;  // rovina2: the index puts the record elsewhere than the walk
    int32_t shapeType;       // any value; only the four types above have parts and points
    ByteView contents;       // the record's contents, the shape type at 0; valid until the
                             // walk moves on
    int32_t partCount;       // polylines and polygons only, else 0
    int32_t pointCount;
    ByteView partIndexes;  // partCount little-endian 32-bit first points, not decreasing
    ByteView points;       // pointCount little-endian double pairs X (longitude), Y (latitude)
};

struct ShapeVertex {
    double x;
    double y;
};

struct ShapeFailureText {
    LPCWSTR text;
    LPCWSTR caption;
};

// Reads the record count and bounding box from the index header. Refuses, in this order: either
// file shorter than its 100-byte header (kShapeSetWrong), a file code other than 9994, a
// record count out of range, a length field larger than the index file (kShapeSetWrong).
int32_t ReadShapeIndex(FileWindow* shp, FileWindow* shx, ShapeIndex* index);

// TRUE when the box has room for a calibration: finite, Xmax > Xmin and Ymax > Ymin.
BOOL ShapeBoxUsable(const ShapeIndex& index);

void StartShapeWalk(FileWindow* shp, FileWindow* shx, const ShapeIndex& index, ShapeWalk* walk);

// Reads the next record into `record` and moves past it: kShapeReadOk, kShapeWalkDone after the
// last one, or kShapeSetWrong when the index offset of the record is not where the walk stands,
// or the record, its shape type, counts, part indexes or points pass the end of the record or
// of the file. A failed walk stays failed. rovina2 walks on along the main file's lengths where
// the index disagrees, and says so in the record's indexDisagrees.
int32_t NextShapeRecord(ShapeWalk* walk, ShapeRecord* record);

// Points [*first, *end) of part `part`; FALSE for a part the record does not have.
BOOL ShapePartRange(const ShapeRecord& record, int32_t part, int32_t* first, int32_t* end);

// Point k of the record; FALSE for a point the record does not have.
BOOL ReadShapeVertex(const ShapeRecord& record, int32_t k, ShapeVertex* vertex);

// Point k of the record, for k from 0 to pointCount - 1 (NextShapeRecord checked that the
// record holds them all): the walk over a part's vertices reads them straight from the file.
inline ShapeVertex ShapeVertexAt(const ShapeRecord& record, int32_t k) {
    double xy[2];
    std::memcpy(xy, record.points.data + 16 * static_cast<int64_t>(k), sizeof xy);
    if constexpr (std::endian::native == std::endian::big) {
        for (double& value : xy) {
            value = std::bit_cast<double>(__builtin_bswap64(std::bit_cast<uint64_t>(value)));
        }
    }
    return {xy[0], xy[1]};
}

// The message box a failure ends with, before "can't read shape files"; a null text for none.
ShapeFailureText ShapeReadFailureText(int32_t status);
