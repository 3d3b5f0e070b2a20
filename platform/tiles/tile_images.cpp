// Tiles decoded by Qt's image readers: PNG, JPEG and WebP, found by their first bytes.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/drawing/drawing_objects.h"
#include "platform/tiles/tile_source.h"

namespace platform {

namespace {

// Turns the encoded bytes of one tile into a 32-bit bitmap held in the drawing module's table, or
// gives null. The first bytes choose the Qt reader, the header's size must equal the size the
// caller expects, and only then are pixels decoded, laid on white where the image has alpha, and
// copied into the bitmap.
const char* TileFormat(const uint8_t* bytes, size_t size) {
    if (size >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0) return "png";
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return "jpeg";
    if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WEBP", 4) == 0)
        return "webp";
    return nullptr;
}

}  // namespace

HBITMAP DecodeTile(const void* data, size_t size, int32_t width, int32_t height) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size == 0 || static_cast<int64_t>(size) > kMostTileBytes)
        return nullptr;
    if (width < 1 || height < 1 || width > kMostTileSide || height > kMostTileSide) return nullptr;
    const char* format = TileFormat(bytes, size);
    if (format == nullptr) return nullptr;
    // fromRawData copies nothing, so the caller's bytes must stay valid until the reader has
    // finished; the bitmap made below holds its own pixels.
    QByteArray array =
        QByteArray::fromRawData(static_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&array);
    if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    const QSize side(width, height);
    if (reader.size() != side) return nullptr;
    // Eight bytes a pixel: four for the converted image and four for the copy in `pixels`. A 256 x
    // 256 tile asks for 524,288.
    if (!BitmapMemoryHolds(int64_t{width} * height * 8)) return nullptr;
    QImage image;
    if (!reader.read(&image) || image.size() != side) return nullptr;
    const bool alpha = image.hasAlphaChannel();
    image =
        image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) return nullptr;
    try {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            uint32_t* out = pixels.data() + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                // Colour is premultiplied, so no channel exceeds alpha and adding 255 - alpha
                // can't carry into the next one: 0x80800000 gains 0x7F7F7F and becomes 0xFFFF7F7F.
                uint32_t p = row[x];
                // Transparent parts laid on white, as the map images' are.
                if (alpha) p = 0xFF000000u | ((p & 0x00FFFFFFu) + (255u - (p >> 24)) * 0x00010101u);
                out[x] = p | 0xFF000000u;
            }
        }
        auto bitmap = std::make_unique<BitmapObject>(width, height, std::move(pixels));
        // Taken before the move below, which gives the bitmap to the table and empties the
        // pointer.
        HBITMAP handle = bitmap.get();
        Drawing().bitmaps.emplace(handle, std::move(bitmap));
        return handle;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace platform
