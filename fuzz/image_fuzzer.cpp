// Checks one file's bytes against the structure of each of the map image formats, then
// loads it as a map image the way the map loader does and checks the bitmap against the size
// its header declares. The bytes are libFuzzer's own allocation of exactly the input's size,
// so a read past the file's end is a heap overflow.
#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_path.h"
#include "platform/drawing/drawing.h"
#include "platform/images/image_files.h"
#include "platform/images/image_framing.h"

namespace {

using platform::ImageFormat;

// A cap on work per input: a few hundred bytes can declare an image of 2^28 pixels, which the
// loader accepts, so the larger ones are framed but not decoded here.
constexpr int64_t kMostDecodedPixels = int64_t{1} << 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = FuzzScratchPath("image_fuzzer");
    static const std::u16string widePath(path.begin(), path.end());
    const std::span<const uint8_t> bytes(data, size);
    const ImageFormat format = platform::SniffImageFormat(bytes);
    bool complete = false;
    for (ImageFormat each : {ImageFormat::Unknown, ImageFormat::Bmp, ImageFormat::Jpeg,
                             ImageFormat::Gif, ImageFormat::Png, ImageFormat::Tiff}) {
        const bool eachComplete = platform::ImageBytesComplete(each, bytes);
        if (each == ImageFormat::Unknown) FUZZ_CHECK(!eachComplete);
        if (each == format) complete = eachComplete;
    }
    if (!complete) return 0;

    const QByteArray copy(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(copy);
    buffer.open(QIODevice::ReadOnly);
    const QSize declared = QImageReader(&buffer).size();
    if (int64_t{declared.width()} * declared.height() > kMostDecodedPixels) return 0;

    WriteScratchFile(path, data, size);
    HBITMAP bitmaps[2] = {SHLoadImageFile(widePath.c_str()), SHLoadDIBitmap(widePath.c_str())};
    std::remove(path.c_str());
    if (format != ImageFormat::Bmp) FUZZ_CHECK(bitmaps[1] == nullptr);
    for (HBITMAP bitmap : bitmaps) {
        if (bitmap == nullptr) continue;
        BITMAP info{};
        FUZZ_CHECK(GetObjectW(bitmap, sizeof info, &info) == sizeof info);
        FUZZ_CHECK(info.bmWidth == declared.width() && info.bmHeight == declared.height());
        FUZZ_CHECK(DeleteObject(bitmap));
    }
    return 0;
}
