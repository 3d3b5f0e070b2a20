#include "shape/shape_reader.h"

#include <cmath>

namespace {

constexpr int64_t kHeaderSize = 100;
constexpr int32_t kShxFileCode = 9994;

// Offsets in a record's contents, which start at its shape type.
constexpr int64_t kPointData = 4;
constexpr int64_t kMultiPointCount = 36;
constexpr int64_t kMultiPointData = 40;
constexpr int64_t kPartCount = 36;
constexpr int64_t kPartPointCount = 40;
constexpr int64_t kPartTable = 44;
constexpr int64_t kVertexSize = 16;

int32_t ReadPoint(ShapeRecord* record) {
    if (!SubView(record->contents, kPointData, kVertexSize, &record->points)) return kShapeSetWrong;
    record->pointCount = 1;
    return kShapeReadOk;
}

int32_t ReadMultiPoint(ShapeRecord* record) {
    int32_t count = 0;
    if (!ReadLittleInt32At(record->contents, kMultiPointCount, &count) || count < 0) {
        return kShapeSetWrong;
    }
    // count is below 2^31, so the length stays far inside 64 bits.
    if (!SubView(record->contents, kMultiPointData, kVertexSize * count, &record->points)) {
        return kShapeSetWrong;
    }
    record->pointCount = count;
    return kShapeReadOk;
}

// Polylines and polygons: every part index is read here once, so that the drawing can trust
// them; a part starts inside the points and no earlier than the part before it.
int32_t ReadParts(ShapeRecord* record) {
    const ByteView contents = record->contents;
    int32_t parts = 0;
    int32_t points = 0;
    if (!ReadLittleInt32At(contents, kPartCount, &parts) ||
        !ReadLittleInt32At(contents, kPartPointCount, &points) || parts < 0 || points < 0) {
        return kShapeSetWrong;
    }
    // Both counts are below 2^31, so neither length nor offset can overflow 64 bits; a count
    // larger than the record holds fails here before anything is read at it.
    const int64_t tableLength = 4 * static_cast<int64_t>(parts);
    if (!SubView(contents, kPartTable, tableLength, &record->partIndexes) ||
        !SubView(contents, kPartTable + tableLength, kVertexSize * points, &record->points)) {
        return kShapeSetWrong;
    }
    int32_t previous = 0;
    for (int32_t p = 0; p < parts; ++p) {
        int32_t first = 0;
        ReadLittleInt32At(record->partIndexes, 4 * static_cast<int64_t>(p), &first);
        if (first < previous || first >= points) return kShapeSetWrong;
        previous = first;
    }
    record->partCount = parts;
    record->pointCount = points;
    return kShapeReadOk;
}

int32_t ReadShapeData(ShapeRecord* record) {
    switch (record->shapeType) {
        case kShapePoint:
            return ReadPoint(record);
        case kShapeMultiPoint:
            return ReadMultiPoint(record);
        case kShapePolyLine:
        case kShapePolygon:
            return ReadParts(record);
        default:
            return kShapeReadOk;  // walked over, nothing drawn
    }
}

}  // namespace

int32_t ReadShapeIndex(FileWindow* shp, FileWindow* shx, ShapeIndex* index) {
    ByteView header{};
    if (shp->size < kHeaderSize || !WindowBytes(shx, 0, kHeaderSize, &header)) {
        return kShapeSetWrong;
    }
    int32_t code = 0;
    int32_t words = 0;
    ReadBigInt32At(header, 0, &code);
    ReadBigInt32At(header, 24, &words);
    if (code != kShxFileCode) return kShapeWrongShxHeader;
    // From a 32-bit length the products stay far inside 64 bits; the division truncates toward
    // zero, so lengths of 47 to 49 words give no records and shorter ones a negative count.
    const int64_t count = (static_cast<int64_t>(words) - 50) * 2 / 8;
    if (count < 0 || count > kMaxShapeRecords) return kShapeWrongRecordSize;
    // The index records are read up to the length field, which must stay inside the file.
    if (2 * static_cast<int64_t>(words) > shx->size) return kShapeSetWrong;
    index->recordCount = static_cast<int32_t>(count);
    ReadLittleDoubleAt(header, 36, &index->xMin);
    ReadLittleDoubleAt(header, 44, &index->yMin);
    ReadLittleDoubleAt(header, 52, &index->xMax);
    ReadLittleDoubleAt(header, 60, &index->yMax);
    return kShapeReadOk;
}

BOOL ShapeBoxUsable(const ShapeIndex& index) {
    const bool finite = std::isfinite(index.xMin) && std::isfinite(index.yMin) &&
                        std::isfinite(index.xMax) && std::isfinite(index.yMax);
    return finite && index.xMax > index.xMin && index.yMax > index.yMin ? TRUE : FALSE;
}

void StartShapeWalk(FileWindow* shp, FileWindow* shx, const ShapeIndex& index, ShapeWalk* walk) {
    walk->shp = shp;
    walk->shx = shx;
    walk->recordCount = index.recordCount;
    walk->nextRecord = 0;
    walk->position = 0;
}

int32_t NextShapeRecord(ShapeWalk* walk, ShapeRecord* record) {
    if (walk->nextRecord < 0) return kShapeSetWrong;
    if (walk->nextRecord >= walk->recordCount) return kShapeWalkDone;
    const int32_t i = walk->nextRecord;
    walk->nextRecord = -1;  // stays so unless the record reads whole

    ByteView entry{};
    int32_t offsetWords = 0;
    if (!WindowBytes(walk->shx, kHeaderSize + 8 * static_cast<int64_t>(i), 4, &entry) ||
        !ReadBigInt32At(entry, 0, &offsetWords)) {
        return kShapeSetWrong;
    }
    const bool indexAgrees = 2 * static_cast<int64_t>(offsetWords) == kHeaderSize + walk->position;
#if !EDITION_ROVINA2
    if (!indexAgrees) return kShapeSetWrong;
#endif
    const int64_t start = kHeaderSize + walk->position;
    ByteView recordHeader{};
    int32_t contentWords = 0;
    if (!WindowBytes(walk->shp, start, 8, &recordHeader) ||
        !ReadBigInt32At(recordHeader, 4, &contentWords) || contentWords < 0) {
        return kShapeSetWrong;
    }
    *record = ShapeRecord{};
    record->index = i;
    record->indexDisagrees = indexAgrees ? 0 : 1;
    const int64_t contentLength = 2 * static_cast<int64_t>(contentWords);
    if (!WindowBytes(walk->shp, start + 8, contentLength, &record->contents) ||
        !ReadLittleInt32At(record->contents, 0, &record->shapeType)) {
        return kShapeSetWrong;
    }
    const int32_t read = ReadShapeData(record);
    if (read != kShapeReadOk) return read;
    walk->position += 8 + contentLength;
    walk->nextRecord = i + 1;
    return kShapeReadOk;
}

BOOL ShapePartRange(const ShapeRecord& record, int32_t part, int32_t* first, int32_t* end) {
    if (part < 0 || part >= record.partCount) return FALSE;
    if (!ReadLittleInt32At(record.partIndexes, 4 * static_cast<int64_t>(part), first)) {
        return FALSE;
    }
    *end = record.pointCount;
    if (part + 1 < record.partCount) {
        ReadLittleInt32At(record.partIndexes, 4 * static_cast<int64_t>(part) + 4, end);
    }
    return TRUE;
}

BOOL ReadShapeVertex(const ShapeRecord& record, int32_t k, ShapeVertex* vertex) {
    if (k < 0 || k >= record.pointCount) return FALSE;
    const int64_t offset = kVertexSize * k;
    return ReadLittleDoubleAt(record.points, offset, &vertex->x) &&
                   ReadLittleDoubleAt(record.points, offset + 8, &vertex->y)
               ? TRUE
               : FALSE;
}

ShapeFailureText ShapeReadFailureText(int32_t status) {
    switch (status) {
        case kShapeWrongShxHeader:
            return {u"Wrong SHX header!", u"Shape file"};
        case kShapeWrongRecordSize:
            return {u"Wrong SHP record size!", u"Shape file"};
        case kShapeSetWrong:
            return {u"shp or shx file is wrong!", u"shapefile"};
        default:
            return {nullptr, nullptr};
    }
}
