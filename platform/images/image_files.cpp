// Image files decoded by Qt's image readers (QtGui only, no display needed) into bitmaps.
#include "platform/images/image_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cerrno>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/drawing/drawing_objects.h"
#include "platform/images/image_framing.h"
#include "platform/text/text_encoding.h"

namespace {

using platform::ImageFormat;

// A header may claim up to 2^31 x 2^31 pixels, so the size is checked before anything is
// allocated. 2^28 pixels are 1 GiB as 32-bit pixels (a backup copy of the map takes as much
// again) and hold any scanned map; a side of at most 2^24 keeps the view's float arithmetic
// exact to the pixel and the BITMAP record's row bytes (32 bits a pixel) within a LONG. Both
// are checked in 64 bits, where the product of two 32-bit sides cannot overflow.
constexpr int64_t kMostPixels = int64_t{1} << 28;
constexpr int64_t kMostSide = int64_t{1} << 24;
// An uncompressed file of the largest image, with room for its headers.
constexpr int64_t kMostFileBytes = kMostPixels * 4 + (int64_t{1} << 20);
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

// The whole of a regular file, as files are read elsewhere: a POSIX path, no Qt resource
// names. False when it cannot be read whole or is larger than any accepted image.
bool ReadWholeFile(const std::string& path, QByteArray& bytes) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMostFileBytes;
    if (ok) {
        const auto size = static_cast<qsizetype>(info.st_size);
        bytes.resize(size);
        qsizetype total = 0;
        while (total < size) {
            ssize_t n = read(fd, bytes.data() + total, static_cast<size_t>(size - total));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            total += n;
        }
        ok = total == size;
    }
    close(fd);
    return ok;
}

// The decoded image, or a null one.
QImage DecodeImageFile(LPCWSTR path, bool bmpOnly) {
    if (path == nullptr || path[0] == 0) return {};
    QByteArray bytes;
    if (!ReadWholeFile(platform::ToUtf8(path), bytes)) return {};
    const std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                        static_cast<size_t>(bytes.size()));
    const ImageFormat format = platform::SniffImageFormat(view);
    const char* readerFormat = ReaderFormat(format);
    if (readerFormat == nullptr || (bmpOnly && format != ImageFormat::Bmp)) return {};
    if (!platform::ImageBytesComplete(format, view)) return {};

    // Qt's TIFF reader is libtiff, which notes every GeoTIFF tag it does not know on stderr.
    if (format == ImageFormat::Tiff) TIFFSetWarningHandler(nullptr);
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, readerFormat);
    // The pixels as stored, whatever orientation a camera noted: the calibration names them.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (size.isEmpty() || size.width() > kMostSide || size.height() > kMostSide ||
        int64_t{size.width()} * size.height() > kMostPixels) {
        return {};
    }
    QImageReader::setAllocationLimit(kReaderLimitMegabytes);
    // A run-length BMP may leave pixels unwritten (a delta, an early end of line or of the
    // bitmap), and Qt's reader leaves those as the allocation held them. The readers decode
    // into an image given at the right size and format, so one cleared first gives every
    // skipped pixel colour index 0. GIF announces no format; its reader fills each frame.
    QImage image(size, reader.imageFormat());
    if (!image.isNull()) image.fill(0);
    if (!reader.read(&image) || image.size() != size) return {};
    return image;
}

// A premultiplied pixel laid on white: each channel gains what the alpha leaves uncovered.
// Premultiplied channels never exceed the alpha, so no channel carries into the next.
constexpr uint32_t OverWhite(uint32_t pixel) {
    const uint32_t uncovered = 255u - (pixel >> 24);
    return 0xFF000000u | ((pixel & 0x00FFFFFFu) + uncovered * 0x00010101u);
}

HBITMAP LoadImageBitmap(LPCWSTR path, bool bmpOnly) {
    try {
        QImage image = DecodeImageFile(path, bmpOnly);
        if (image.isNull()) return nullptr;
        // One conversion to 0xAARRGGBB words, then a straight pass over each row.
        const bool alpha = image.hasAlphaChannel();
        image.convertTo(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (image.isNull()) return nullptr;
        const int width = image.width();
        const int height = image.height();
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            uint32_t* out = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
            if (alpha) {
                for (int x = 0; x < width; ++x) out[x] = OverWhite(row[x]);
            } else {
                for (int x = 0; x < width; ++x) out[x] = row[x] | 0xFF000000u;
            }
        }
        auto bitmap = std::make_unique<BitmapObject>(width, height, std::move(pixels));
        HBITMAP handle = bitmap.get();
        platform::Drawing().bitmaps.emplace(handle, std::move(bitmap));
        return handle;
    } catch (const std::bad_alloc&) {
        return nullptr;  // an image within the caps that this machine still cannot hold
    }
}

}  // namespace

HBITMAP SHLoadImageFile(LPCWSTR path) {
    return LoadImageBitmap(path, false);
}

HBITMAP SHLoadDIBitmap(LPCWSTR path) {
    return LoadImageBitmap(path, true);
}
