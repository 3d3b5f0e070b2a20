// Reads one whole shapefile set the way a load does: the index header, the attribute file
// against it, then every record with its attributes applied to a memory surface, until the
// walk ends or fails. An input is
//   2 bytes little-endian: length of the .shp part   2 bytes: length of the .shx part
//   then the .shp, the .shx, and the rest as the .dbf
// (lengths beyond the input are cut to it). Each part is copied into an allocation of exactly
// its size, so that a read past one file's end is a heap overflow rather than a read of the
// next file. Work is bounded by the input: every record read takes at least 8 bytes of each
// file, and the walk stops at the first that does not.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/app_state.h"
#include "fuzz/fuzz_check.h"
#include "shape/byte_view.h"
#include "shape/dbf_reader.h"
#include "shape/record_attributes.h"
#include "shape/shape_reader.h"

namespace {

struct Part {
    std::unique_ptr<BYTE[]> bytes;
    ByteView view;
};

Part TakePart(const uint8_t*& data, size_t& size, size_t length) {
    if (length > size) length = size;
    Part part{std::make_unique<BYTE[]>(length ? length : 1), {}};
    if (length > 0) std::memcpy(part.bytes.get(), data, length);
    part.view = {part.bytes.get(), static_cast<int64_t>(length)};
    data += length;
    size -= length;
    return part;
}

bool Inside(ByteView inner, ByteView outer) {
    return inner.size >= 0 && inner.data >= outer.data &&
           inner.data + inner.size <= outer.data + outer.size;
}

void CheckRecord(const ShapeRecord& record, ByteView shp) {
    FUZZ_CHECK(Inside(record.contents, shp));
    FUZZ_CHECK(record.partCount >= 0 && record.pointCount >= 0);
    if (record.pointCount > 0) {
        FUZZ_CHECK(Inside(record.points, record.contents));
        FUZZ_CHECK(record.points.size == 16 * static_cast<int64_t>(record.pointCount));
    }
    if (record.partCount > 0) FUZZ_CHECK(Inside(record.partIndexes, record.contents));
    int32_t previousEnd = 0;
    for (int32_t p = 0; p < record.partCount; ++p) {
        int32_t first = -1;
        int32_t end = -1;
        FUZZ_CHECK(ShapePartRange(record, p, &first, &end));
        FUZZ_CHECK(first == previousEnd || p == 0);
        FUZZ_CHECK(0 <= first && first <= end && end <= record.pointCount);
        previousEnd = end;
    }
    if (record.partCount > 0) FUZZ_CHECK(previousEnd == record.pointCount);
    for (int32_t k = 0; k < record.pointCount; ++k) {
        ShapeVertex v{};
        FUZZ_CHECK(ReadShapeVertex(record, k, &v));
    }
    ShapeVertex outside{};
    FUZZ_CHECK(!ReadShapeVertex(record, record.pointCount, &outside));
}

void CheckAttributes(const RecordAttributes& a) {
    FUZZ_CHECK(std::memchr(a.label, 0, sizeof a.label) != nullptr);
    FUZZ_CHECK(std::memchr(a.classText, 0, sizeof a.classText) != nullptr);
    FUZZ_CHECK(std::memchr(a.roadClassText, 0, sizeof a.roadClassText) != nullptr);
    size_t k = 0;
    for (; a.label[k] != 0; ++k) {
        FUZZ_CHECK(a.labelText[k] == static_cast<WCHAR>(static_cast<BYTE>(a.label[k])));
    }
    FUZZ_CHECK(a.labelText[k] == 0);
    FUZZ_CHECK(LabelIsBlanked(a.label) == FALSE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const size_t shpLength = data[0] | (data[1] << 8);
    const size_t shxLength = data[2] | (data[3] << 8);
    data += 4;
    size -= 4;
    const Part shp = TakePart(data, size, shpLength);
    const Part shx = TakePart(data, size, shxLength);
    const Part dbf = TakePart(data, size, size);

    // One surface and style pen for the run; the class pen of the input before is released.
    static HDC surface = CreateCompatibleDC(nullptr);
    static HPEN stylePen = CreatePen(PS_SOLID, 2, RGB(255, 255, 0));
    SelectObject(surface, stylePen);
    if (appState.layerClassPen != nullptr) DeleteObject(appState.layerClassPen);
    ResetAppState();
    appState.mapSurfaceDc = surface;
    appState.autoColor = static_cast<int32_t>(shpLength & 1);

    FileWindow shpWindow = MemoryWindow(shp.view);
    FileWindow shxWindow = MemoryWindow(shx.view);
    FileWindow dbfWindow = MemoryWindow(dbf.view);
    ShapeIndex index{};
    const int32_t status = ReadShapeIndex(&shpWindow, &shxWindow, &index);
    if (status != kShapeReadOk) {
        FUZZ_CHECK(ShapeReadFailureText(status).text != nullptr);
        return 0;
    }
    FUZZ_CHECK(index.recordCount >= 0 && index.recordCount <= kMaxShapeRecords);
    FUZZ_CHECK(100 + 8 * static_cast<int64_t>(index.recordCount) <= shx.view.size);
    ShapeBoxUsable(index);
    AttributeLayout layout{};
    if (!LocateAttributeFields(&dbfWindow, index.recordCount, &layout)) return 0;

    ShapeWalk walk{};
    StartShapeWalk(&shpWindow, &shxWindow, index, &walk);
    ShapeRecord record{};
    int32_t read = 0;
    int32_t step = kShapeReadOk;
    while ((step = NextShapeRecord(&walk, &record)) == kShapeReadOk) {
        FUZZ_CHECK(record.index == read);
        CheckRecord(record, shp.view);
        RecordAttributes attributes{};
        FUZZ_CHECK(ApplyRecordAttributes(layout, &dbfWindow, record.index, &attributes));
        CheckAttributes(attributes);
        // The road and feature classes only ever choose the user's sizes.
        FUZZ_CHECK(appState.penSize >= 1 && appState.penSize <= 5);
        ++read;
    }
    FUZZ_CHECK(step == kShapeSetWrong || (step == kShapeWalkDone && read == index.recordCount));
    // A failed walk stays failed.
    if (step == kShapeSetWrong) FUZZ_CHECK(NextShapeRecord(&walk, &record) == kShapeSetWrong);
    return 0;
}
