// Builders of shapefile sets for the tests: main and index files laid out as the format
// describes, dBASE attribute files as a writer lays them out, and exact-size buffers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shape/byte_view.h"
#include "shape/file_window.h"
#include "shape/shape_reader.h"

namespace shape_fixtures {

using Bytes = std::vector<BYTE>;

inline void PutBig(Bytes& b, size_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<BYTE>(u >> (24 - 8 * k));
}
inline void PutLittle(Bytes& b, size_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<BYTE>(u >> (8 * k));
}
inline void PutDouble(Bytes& b, size_t at, double v) {
    uint64_t u = 0;
    std::memcpy(&u, &v, 8);
    for (int k = 0; k < 8; ++k) b[at + k] = static_cast<BYTE>(u >> (8 * k));
}
inline void AppendLittle(Bytes& b, int32_t v) {
    b.resize(b.size() + 4);
    PutLittle(b, b.size() - 4, v);
}
inline void AppendDouble(Bytes& b, double v) {
    b.resize(b.size() + 8);
    PutDouble(b, b.size() - 8, v);
}

struct Vertex {
    double x;
    double y;
    bool operator==(const Vertex&) const = default;
};

// Record contents from the shape type on, as the format lays them out.
inline Bytes PointContents(Vertex v) {
    Bytes c;
    AppendLittle(c, kShapePoint);
    AppendDouble(c, v.x);
    AppendDouble(c, v.y);
    return c;
}
inline Bytes MultiPointContents(const std::vector<Vertex>& points) {
    Bytes c;
    AppendLittle(c, kShapeMultiPoint);
    for (int k = 0; k < 4; ++k) AppendDouble(c, 0.0);  // box, not read
    AppendLittle(c, static_cast<int32_t>(points.size()));
    for (const Vertex& v : points) {
        AppendDouble(c, v.x);
        AppendDouble(c, v.y);
    }
    return c;
}
inline Bytes PartsContents(int32_t type, const std::vector<int32_t>& parts,
                           const std::vector<Vertex>& points) {
    Bytes c;
    AppendLittle(c, type);
    for (int k = 0; k < 4; ++k) AppendDouble(c, 0.0);
    AppendLittle(c, static_cast<int32_t>(parts.size()));
    AppendLittle(c, static_cast<int32_t>(points.size()));
    for (int32_t p : parts) AppendLittle(c, p);
    for (const Vertex& v : points) {
        AppendDouble(c, v.x);
        AppendDouble(c, v.y);
    }
    return c;
}
inline Bytes TypeOnly(int32_t type) {
    Bytes c;
    AppendLittle(c, type);
    return c;
}

struct ShapeFiles {
    Bytes shp;
    Bytes shx;
};

// A main and an index file holding `records`, with the bounding box given.
inline ShapeFiles BuildSet(const std::vector<Bytes>& records, double xMin = 80.0,
                           double yMin = 13.0, double xMax = 80.5, double yMax = 13.25) {
    ShapeFiles f;
    f.shp.assign(100, 0);
    f.shx.assign(100, 0);
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t at = f.shp.size();
        f.shx.resize(f.shx.size() + 8);
        PutBig(f.shx, f.shx.size() - 8, static_cast<int32_t>(at / 2));
        PutBig(f.shx, f.shx.size() - 4, static_cast<int32_t>(records[i].size() / 2));
        f.shp.resize(at + 8);
        PutBig(f.shp, at, static_cast<int32_t>(i + 1));
        PutBig(f.shp, at + 4, static_cast<int32_t>(records[i].size() / 2));
        f.shp.insert(f.shp.end(), records[i].begin(), records[i].end());
    }
    for (Bytes* file : {&f.shp, &f.shx}) {
        PutBig(*file, 0, 9994);
        PutBig(*file, 24, static_cast<int32_t>(file->size() / 2));
        PutLittle(*file, 28, 1000);
        PutDouble(*file, 36, xMin);
        PutDouble(*file, 44, yMin);
        PutDouble(*file, 52, xMax);
        PutDouble(*file, 60, yMax);
    }
    return f;
}

// The bytes copied into an allocation of exactly their size, so that a read past the end is
// a heap overflow under AddressSanitizer, with a window over them for the readers.
struct ExactBuffer {
    explicit ExactBuffer(const Bytes& b) : data(new BYTE[b.size() ? b.size() : 1]) {
        std::copy(b.begin(), b.end(), data.get());
        view = {data.get(), static_cast<int64_t>(b.size())};
        window = MemoryWindow(view);
    }
    std::unique_ptr<BYTE[]> data;
    ByteView view;
    FileWindow window;
};

struct Field {
    std::string name;
    int length;
};

// A dBASE file as a writer lays it out: the 32-byte header, one descriptor per field, the
// header terminator, the records (deletion flag, then each value padded with blanks), the EOF
// mark.
inline Bytes BuildDbf(const std::vector<Field>& fields,
                      const std::vector<std::vector<std::string>>& rows) {
    const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1;
    int recordLength = 1;
    for (const Field& f : fields) recordLength += f.length;
    Bytes b(headerLength, 0);
    b[0] = 3;
    const auto count = static_cast<uint32_t>(rows.size());
    for (int k = 0; k < 4; ++k) b[4 + k] = static_cast<BYTE>(count >> (8 * k));
    b[8] = static_cast<BYTE>(headerLength);
    b[9] = static_cast<BYTE>(headerLength >> 8);
    b[10] = static_cast<BYTE>(recordLength);
    b[11] = static_cast<BYTE>(recordLength >> 8);
    for (size_t k = 0; k < fields.size(); ++k) {
        std::memcpy(&b[32 + 32 * k], fields[k].name.data(),
                    std::min<size_t>(11, fields[k].name.size()));
        b[32 + 32 * k + 11] = 'C';
        b[32 + 32 * k + 16] = static_cast<BYTE>(fields[k].length);
    }
    b[headerLength - 1] = 0x0D;
    for (const auto& row : rows) {
        b.push_back(' ');
        for (size_t k = 0; k < fields.size(); ++k) {
            std::string value = k < row.size() ? row[k] : "";
            value.resize(fields[k].length, ' ');
            b.insert(b.end(), value.begin(), value.end());
        }
    }
    b.push_back(0x1A);
    return b;
}

}  // namespace shape_fixtures
