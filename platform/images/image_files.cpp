// Image files decoded by Qt's image readers (QtGui only, no display needed) into bitmaps.
#include "platform/images/image_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "platform/coordinates/coordinates_module.h"
#include "platform/drawing/drawing_objects.h"
#include "platform/files/files.h"
#include "platform/images/image_framing.h"

namespace {

using platform::ImageFormat;

// A header may claim up to 2^31 x 2^31 pixels, so the size is checked before anything is
// allocated: first against these caps, then against the bitmap memory, which is what decides
// in the end. A side of at most 2^24 keeps the view's float arithmetic exact to the pixel and
// the BITMAP record's row bytes (32 bits a pixel) within a LONG; at most 2^28 pixels keep every
// byte count below 2^31. Both are checked in 64 bits, where the product of two 32-bit sides
// cannot overflow.
constexpr int64_t kMostPixels = int64_t{1} << 28;
constexpr int64_t kMostSide = int64_t{1} << 24;
// A file is held whole while it is decoded, beside the image: one larger than the whole bitmap
// memory can never be decoded within it, so it is refused before it is read.
constexpr int64_t kMostFileBytes = platform::kBitmapMemory;
// Qt refuses by itself an image whose size at 32 bits a pixel passes its allocation limit,
// 128 MB by default, which would turn away maps the caps above accept: given the same budget.
constexpr int kReaderLimitMegabytes = static_cast<int>(kMostPixels * 4 >> 20);

const char* ReaderFormat(ImageFormat format) {
    switch (format) {
        case ImageFormat::Bmp:
            return "bmp";
        case ImageFormat::Jpeg:
            return "jpeg";
        case ImageFormat::Gif:
            return "gif";
        case ImageFormat::Png:
            return "png";
        case ImageFormat::Tiff:
            return "tiff";
        case ImageFormat::Unknown:
            break;
    }
    return nullptr;
}

// A premultiplied pixel laid on white: each channel gains what the alpha leaves uncovered.
// Premultiplied channels never exceed the alpha, so no channel carries into the next.
constexpr uint32_t OverWhite(uint32_t pixel) {
    const uint32_t uncovered = 255u - (pixel >> 24);
    return 0xFF000000u | ((pixel & 0x00FFFFFFu) + uncovered * 0x00010101u);
}

// The bytes an image of `size` takes in `format`, its rows padded to 32 bits as QImage pads
// them; a format the reader does not announce is taken at 32 bits a pixel. Both sides are at
// most 2^24 here, so the product stays far inside 64 bits.
int64_t ImageBytes(QSize size, QImage::Format format) {
    const int64_t depth = format == QImage::Format_Invalid
                              ? 32
                              : std::max<int64_t>(QImage::toPixelFormat(format).bitsPerPixel(), 1);
    return (size.width() * depth + 31) / 32 * 4 * size.height();
}

// The file's pixels as 0xFFRRGGBB words, rows from the top, transparent parts laid on white;
// an empty size when the file is no image of the formats taken. Every buffer the decoding
// holds at once (the file, the reader's image, the words) counts against the bitmap memory
// beside the live bitmaps, so an image that would pass it is refused from its header.
QSize DecodeImageFile(LPCWSTR path, bool bmpOnly, std::vector<uint32_t>& pixels) {
    if (path == nullptr || path[0] == 0) return {};
    DWORD fileSize = 0;
    std::unique_ptr<BYTE, decltype(&std::free)> file(
        ReadFileWhole(path, static_cast<DWORD>(kMostFileBytes), &fileSize), &std::free);
    if (file == nullptr) return {};
    const std::span<const uint8_t> view(file.get(), fileSize);
    const ImageFormat format = platform::SniffImageFormat(view);
    const char* readerFormat = ReaderFormat(format);
    if (readerFormat == nullptr || (bmpOnly && format != ImageFormat::Bmp)) return {};
    if (!platform::ImageBytesComplete(format, view)) return {};

    if (format == ImageFormat::Tiff) platform::QuietTiffWarnings();
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.get()),
                                               static_cast<qsizetype>(fileSize));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, readerFormat);
    // The pixels as stored, whatever orientation a camera noted: the calibration names them.
    reader.setAutoTransform(false);
    // A BMP stored top down gives its height negative; its rows still come out top first.
    const QSize claimed = reader.size();
    const QSize size(claimed.width(), claimed.height() == INT_MIN ? 0 : std::abs(claimed.height()));
    if (size.isEmpty() || size.width() > kMostSide || size.height() > kMostSide ||
        int64_t{size.width()} * size.height() > kMostPixels) {
        return {};
    }
    const int64_t words = int64_t{size.width()} * size.height() * 4;
    const int64_t decoded = ImageBytes(size, reader.imageFormat());
    if (!platform::BitmapMemoryHolds(decoded + std::max<int64_t>(fileSize, words))) return {};
    QImageReader::setAllocationLimit(kReaderLimitMegabytes);
    // A run-length BMP may leave pixels unwritten (a delta, an early end of line or of the
    // bitmap), and Qt's reader leaves those as the allocation held them. The readers decode
    // into an image given at the right size and format, so one cleared first gives every
    // skipped pixel colour index 0. GIF announces no format; its reader fills each frame.
    QImage image(size, reader.imageFormat());
    if (!image.isNull()) image.fill(0);
    if (!reader.read(&image) || image.size() != size) return {};
    buffer.close();
    file.reset();

    // Converted a band of rows at a time, so that no second whole image is ever held.
    const bool alpha = image.hasAlphaChannel();
    const QImage::Format target =
        alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const int width = size.width();
    const int height = size.height();
    constexpr int kBandRows = 64;
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int top = 0; top < height; top += kBandRows) {
        const int rows = std::min(kBandRows, height - top);
        const bool direct = image.format() == target;
        const QImage band =
            direct ? QImage() : image.copy(0, top, width, rows).convertToFormat(target);
        if (!direct && band.isNull()) return {};
        for (int y = 0; y < rows; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                direct ? image.constScanLine(top + y) : band.constScanLine(y));
            uint32_t* out = pixels.data() + static_cast<size_t>(top + y) * width;
            if (alpha) {
                for (int x = 0; x < width; ++x) out[x] = OverWhite(row[x]);
            } else {
                for (int x = 0; x < width; ++x) out[x] = row[x] | 0xFF000000u;
            }
        }
    }
    return size;
}

HBITMAP LoadImageBitmap(LPCWSTR path, bool bmpOnly) {
    try {
        std::vector<uint32_t> pixels;
        const QSize size = DecodeImageFile(path, bmpOnly, pixels);
        if (size.isEmpty()) return nullptr;
        auto bitmap =
            std::make_unique<BitmapObject>(size.width(), size.height(), std::move(pixels));
        HBITMAP handle = bitmap.get();
        platform::Drawing().bitmaps.emplace(handle, std::move(bitmap));
        return handle;
    } catch (const std::bad_alloc&) {
        return nullptr;  // an image within the caps that this machine still cannot hold
    }
}

}  // namespace

BOOL ImageFileAboveBudget(LPCWSTR path, int32_t* width, int32_t* height) {
    if (path == nullptr || path[0] == 0) return FALSE;
    QFile file(QString::fromUtf16(path));
    if (!file.open(QIODevice::ReadOnly)) return FALSE;
    QImageReader reader(&file);
    if (!reader.canRead()) return FALSE;
    const QSize claimed = reader.size();
    const int64_t w = std::abs(int64_t{claimed.width()});
    const int64_t h = claimed.height() == INT_MIN ? 0 : std::abs(int64_t{claimed.height()});
    if (w == 0 || h == 0) return FALSE;
    bool above = w > kMostSide || h > kMostSide || w * h > kMostPixels;
    if (!above) {
        const QSize size(static_cast<int>(w), static_cast<int>(h));
        // What the decoding holds at once, as DecodeImageFile counts it.
        const int64_t held =
            ImageBytes(size, reader.imageFormat()) + std::max<int64_t>(file.size(), w * h * 4);
        // One that takes the whole memory never fits beside the window's other bitmaps.
        above = held >= platform::kBitmapMemory;
    }
    if (!above) return FALSE;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return TRUE;
}

int32_t ImageBudgetMegapixels() {
    // The reader's 32-bit image and the words made of it.
    return static_cast<int32_t>(platform::kBitmapMemory / 8 / 1000000);
}

HBITMAP SHLoadImageFile(LPCWSTR path) {
    return LoadImageBitmap(path, false);
}

HBITMAP SHLoadDIBitmap(LPCWSTR path) {
    return LoadImageBitmap(path, true);
}
