// Structure walks over BMP, JPEG, GIF, PNG and TIFF files: only lengths and markers, no decoding.
#include "platform/images/image_framing.h"

#include <cstring>

namespace platform {

namespace {

using Bytes = std::span<const uint8_t>;

uint32_t Le16(Bytes b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}
uint32_t Le32(Bytes b, size_t at) {
    return Le16(b, at) | (static_cast<uint32_t>(Le16(b, at + 2)) << 16);
}
uint32_t Be16(Bytes b, size_t at) {
    return (b[at] << 8) | b[at + 1];
}
uint32_t Be32(Bytes b, size_t at) {
    return (static_cast<uint32_t>(Be16(b, at)) << 16) | Be16(b, at + 2);
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// "BM", file size, reserved, pixel offset; then a 12-byte OS/2 header (16-bit sizes) or a
// header of 40 bytes or more (32-bit sizes, a negative height for rows stored top down).
bool BmpComplete(Bytes b) {
    if (b.size() < 26) return false;
    const uint64_t pixelOffset = Le32(b, 10);
    const uint32_t headerSize = Le32(b, 14);
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t compressedSize = 0;
    if (headerSize == 12) {
        width = Le16(b, 18);
        height = Le16(b, 20);
        bitsPerPixel = Le16(b, 24);
    } else {
        if (headerSize < 40 || b.size() < 54) return false;
        width = static_cast<int32_t>(Le32(b, 18));
        height = static_cast<int32_t>(Le32(b, 22));
        bitsPerPixel = Le16(b, 28);
        compression = Le32(b, 30);
        compressedSize = Le32(b, 34);
    }
    if (height < 0) height = -height;
    if (width <= 0 || height == 0 || pixelOffset > b.size()) return false;
    const uint64_t pixelBytes = b.size() - pixelOffset;
    switch (compression) {
        case 0:    // uncompressed
        case 3:    // bit fields
        case 6: {  // bit fields with alpha
            if (bitsPerPixel == 0 || bitsPerPixel > 32) return false;
            // A row is below 2^33 bytes (width < 2^31, at most 32 bits a pixel) and there are
            // at most 2^31 rows, so the product stays below 2^64.
            const uint64_t rowBytes = (static_cast<uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
            return pixelBytes >= rowBytes * static_cast<uint64_t>(height);
        }
        case 1:  // run lengths of 8-bit indices
        case 2:  // run lengths of 4-bit indices
            return compressedSize > 0 && pixelBytes >= compressedSize;
        default:
            return false;
    }
}

// Markers, each segment carrying its length; after a scan header the entropy-coded data runs
// to the next marker, a 0xFF inside it being followed by a stuffed 0x00 or a restart marker.
bool JpegComplete(Bytes b) {
    const size_t n = b.size();
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    size_t at = 2;
    bool scanned = false;
    while (true) {
        if (at >= n || b[at] != 0xFF) return false;
        while (at < n && b[at] == 0xFF) ++at;  // fill bytes before a marker
        if (at >= n) return false;
        const uint8_t marker = b[at++];
        if (marker == 0xD9) return scanned;                                  // end of image
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0x00 || n - at < 2) return false;
        const size_t length = Be16(b, at);
        if (length < 2 || n - at < length) return false;
        at += length;
        if (marker != 0xDA) continue;  // not a start of scan
        scanned = true;
        while (true) {
            const void* found = std::memchr(b.data() + at, 0xFF, n - at);
            if (found == nullptr) return false;
            at = static_cast<size_t>(static_cast<const uint8_t*>(found) - b.data());
            if (at + 1 >= n) return false;
            const uint8_t next = b[at + 1];
            if (next != 0x00 && (next < 0xD0 || next > 0xD7)) break;
            at += 2;
        }
    }
}

size_t GifColourTableBytes(uint8_t packed) {
    return (packed & 0x80) != 0 ? size_t{3} << ((packed & 7) + 1) : 0;
}

// A chain of data sub-blocks: a length byte and that many bytes, until a zero length.
bool SkipGifSubBlocks(Bytes b, size_t& at) {
    while (true) {
        if (at >= b.size()) return false;
        const size_t length = b[at++];
        if (length == 0) return true;
        if (b.size() - at < length) return false;
        at += length;
    }
}

// Header and screen descriptor, a global colour table, then extensions and images up to the
// trailer byte.
bool GifComplete(Bytes b) {
    if (b.size() < 13) return false;
    size_t at = 13 + GifColourTableBytes(b[10]);
    bool imaged = false;
    while (at < b.size()) {
        switch (b[at]) {
            case 0x3B:  // trailer
                return imaged;
            case 0x21:  // extension: introducer, label, sub-blocks
                at += 2;
                if (!SkipGifSubBlocks(b, at)) return false;
                break;
            case 0x2C:  // image: descriptor, local colour table, code size, sub-blocks
                if (b.size() - at < 10) return false;
                at += 10 + GifColourTableBytes(b[at + 9]) + 1;
                if (!SkipGifSubBlocks(b, at)) return false;
                imaged = true;
                break;
            default:
                return false;
        }
    }
    return false;
}

// Signature, then chunks of length, type, data and CRC up to IEND.
bool PngComplete(Bytes b) {
    size_t at = sizeof kPngSignature;
    while (at <= b.size() && b.size() - at >= 12) {
        const uint32_t length = Be32(b, at);
        if (length > 0x7FFFFFFFu || b.size() - at - 12 < length) return false;
        if (std::memcmp(b.data() + at + 4, "IEND", 4) == 0) return true;
        at += 12 + size_t{length};
    }
    return false;
}

// Byte order "II" (little-endian) or "MM", 42, the offset of the first directory, which must
// lie whole in the file: its entry count, then 12 bytes an entry. Unlike the other decoders,
// Qt's TIFF reader (libtiff) refuses strips and tiles cut short by itself. BigTIFF is not
// taken.
bool TiffComplete(Bytes b) {
    if (b.size() < 8) return false;
    const bool little = b[0] == 'I';
    auto u16 = [&](size_t at) { return little ? Le16(b, at) : Be16(b, at); };
    if (u16(2) != 42) return false;
    const uint64_t directory = little ? Le32(b, 4) : Be32(b, 4);
    return directory + 2 <= b.size() && directory + 2 + uint64_t{u16(directory)} * 12 <= b.size();
}

}  // namespace

ImageFormat SniffImageFormat(std::span<const uint8_t> bytes) {
    auto startsWith = [&](const void* signature, size_t size) {
        return bytes.size() >= size && std::memcmp(bytes.data(), signature, size) == 0;
    };
    if (startsWith("BM", 2)) return ImageFormat::Bmp;
    if (startsWith("\xFF\xD8\xFF", 3)) return ImageFormat::Jpeg;
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6)) return ImageFormat::Gif;
    if (startsWith(kPngSignature, sizeof kPngSignature)) return ImageFormat::Png;
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4)) return ImageFormat::Tiff;
    return ImageFormat::Unknown;
}

bool ImageBytesComplete(ImageFormat format, std::span<const uint8_t> bytes) {
    switch (format) {
        case ImageFormat::Bmp:
            return BmpComplete(bytes);
        case ImageFormat::Jpeg:
            return JpegComplete(bytes);
        case ImageFormat::Gif:
            return GifComplete(bytes);
        case ImageFormat::Png:
            return PngComplete(bytes);
        case ImageFormat::Tiff:
            return TiffComplete(bytes);
        case ImageFormat::Unknown:
            break;
    }
    return false;
}

}  // namespace platform
