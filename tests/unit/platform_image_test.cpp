// Map images decoded into bitmaps: files written by ImageMagick in each format and kind it
// offers, files cut short or damaged, and headers that claim too many pixels.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/drawing/drawing_objects.h"
#include "platform/images/image_framing.h"
#include "platform/platform.h"
#include "platform/text/text_encoding.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/image_magick.h"

namespace {

using platform::ImageBytesComplete;
using platform::ImageFormat;
using platform::SniffImageFormat;
using namespace std::string_literals;

// A gradient with a colour of its own at every pixel, so that a mirrored, shifted or padded row
// shows; 19 pixels of 3 bytes pad each BMP row. 133 colours fit a GIF palette.
constexpr int kWidth = 19;
constexpr int kHeight = 7;
uint32_t PatternAt(int x, int y) {
    const uint32_t r = 20 + 12 * x;
    const uint32_t g = 30 + 30 * y;
    const uint32_t b = 240 - 6 * x - 10 * y;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

int Channel(uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

int LargestChannelError(uint32_t got, uint32_t want) {
    int largest = 0;
    for (int shift : {0, 8, 16, 24}) {
        largest = std::max(largest, std::abs(Channel(got, shift) - Channel(want, shift)));
    }
    return largest;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::span<const uint8_t> View(const std::string& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// How ImageMagick is asked to write the pattern, and whether its pixels come back exact.
struct WrittenImage {
    const char* name;
    const char* options;  // between the source and the output
    const char* output;   // ImageMagick's format prefix and the file name
    ImageFormat format;
    int tolerance;  // largest channel error allowed
};

constexpr WrittenImage kWrittenImages[] = {
    {"BmpCurrentHeader24Bit", "", "BMP:a.bmp", ImageFormat::Bmp, 0},
    {"BmpOldHeader24Bit", "", "BMP3:b.bmp", ImageFormat::Bmp, 0},
    {"BmpPalette8Bit", "-type Palette -compress None", "BMP3:c.bmp", ImageFormat::Bmp, 0},
    {"BmpPaletteRunLengths", "-type Palette -compress RLE", "BMP3:d.bmp", ImageFormat::Bmp, 0},
    {"Gif", "", "GIF:e.gif", ImageFormat::Gif, 0},
    {"PngTrueColour", "", "PNG24:f.png", ImageFormat::Png, 0},
    {"PngPalette", "", "PNG8:g.png", ImageFormat::Png, 0},
    {"Png16BitChannels", "-depth 16", "PNG48:h.png", ImageFormat::Png, 0},
    {"Jpeg", "-quality 95", "JPEG:i.jpg", ImageFormat::Jpeg, 8},
    {"JpegProgressive", "-quality 95 -interlace Plane", "JPEG:j.jpg", ImageFormat::Jpeg, 8},
};

class PlatformImages : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        char pattern[] = "/tmp/platform-images-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        platform::ResetPlatform();
        std::string command = "rm -rf " + folder;
        ASSERT_EQ(system(command.c_str()), 0);
    }

    std::string At(const std::string& name) const { return folder + "/" + name; }
    // The file name of an ImageMagick output ("PNG8:g.png" writes g.png).
    static std::string FileOf(const char* output) { return std::strchr(output, ':') + 1; }

    // The pattern as a binary PPM, which ImageMagick then writes in the format under test.
    void WritePatternSource() {
        std::string ppm =
            "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                uint32_t p = PatternAt(x, y);
                ppm +=
                    {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
            }
        }
        WriteBytes(At("pattern.ppm"), ppm);
    }
    bool Convert(const std::string& source, const WrittenImage& image) {
        std::string command = "cd " + folder + " && convert " + source + " " + image.options + " " +
                              image.output + " 2>/dev/null";
        return system(command.c_str()) == 0;
    }
    // Every case of kWrittenImages written from the pattern.
    void WriteAllPatterns() {
        WritePatternSource();
        for (const WrittenImage& image : kWrittenImages) {
            ASSERT_TRUE(Convert("pattern.ppm", image)) << image.name;
        }
    }

    HBITMAP Load(const std::string& name) {
        std::u16string path = platform::FromUtf8(At(name));
        return SHLoadImageFile(path.c_str());
    }

    testing_support::FakeFrontEnd frontEnd;
    std::string folder;
};

#define REQUIRE_IMAGEMAGICK() \
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed"

TEST_F(PlatformImages, EachFormatWrittenByImageMagickDecodesToItsPixels) {
    REQUIRE_IMAGEMAGICK();
    WriteAllPatterns();
    for (const WrittenImage& image : kWrittenImages) {
        SCOPED_TRACE(image.name);
        HBITMAP handle = Load(FileOf(image.output));
        ASSERT_NE(handle, nullptr);
        BITMAP record{};
        ASSERT_EQ(GetObjectW(handle, sizeof record, &record), static_cast<int>(sizeof record));
        EXPECT_EQ(record.bmWidth, kWidth);
        EXPECT_EQ(record.bmHeight, kHeight);
        EXPECT_EQ(record.bmBitsPixel, 32);
        const BitmapObject* bitmap = platform::LiveBitmap(handle);
        ASSERT_EQ(bitmap->pixels.size(), static_cast<size_t>(kWidth * kHeight));
        int worst = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                uint32_t got = bitmap->pixels[y * kWidth + x];
                EXPECT_EQ(got >> 24, 0xFFu) << x << "," << y;  // opaque
                worst = std::max(worst, LargestChannelError(got, PatternAt(x, y)));
            }
        }
        EXPECT_LE(worst, image.tolerance);
        EXPECT_TRUE(DeleteObject(handle));
    }
}

TEST_F(PlatformImages, TransparentPartsComeOutWhite) {
    REQUIRE_IMAGEMAGICK();
    // Opaque blue, fully transparent dark grey, red at alpha 128 (premultiplied 128 on white).
    const std::string pam =
        "P7\nWIDTH 3\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
        "\x00\x00\xFF\xFF"
        "\x20\x20\x20\x00"
        "\xFF\x00\x00\x80"s;
    WriteBytes(At("alpha.pam"), pam);
    struct Case {
        WrittenImage image;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {{"PngWithAlpha", "", "PNG32:alpha.png", ImageFormat::Png, 1},
         {0xFF0000FFu, 0xFFFFFFFFu, 0xFFFF7F7Fu}},
        // A GIF has one transparent palette entry and no partial alpha: the third pixel is
        // left out.
        {{"GifWithTransparentEntry", "-crop 2x1+0+0 +repage", "GIF:alpha.gif", ImageFormat::Gif, 0},
         {0xFF0000FFu, 0xFFFFFFFFu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image.name);
        ASSERT_TRUE(Convert("alpha.pam", c.image));
        HBITMAP handle = Load(FileOf(c.image.output));
        ASSERT_NE(handle, nullptr);
        const BitmapObject* bitmap = platform::LiveBitmap(handle);
        ASSERT_EQ(bitmap->pixels.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_LE(LargestChannelError(bitmap->pixels[i], c.expected[i]), c.image.tolerance)
                << "pixel " << i << std::hex << " got " << bitmap->pixels[i];
        }
    }
}

TEST_F(PlatformImages, EveryCutOfAWrittenFileIsIncomplete) {
    REQUIRE_IMAGEMAGICK();
    WriteAllPatterns();
    for (const WrittenImage& image : kWrittenImages) {
        SCOPED_TRACE(image.name);
        const std::string bytes = ReadBytes(At(FileOf(image.output)));
        ASSERT_EQ(SniffImageFormat(View(bytes)), image.format);
        EXPECT_TRUE(ImageBytesComplete(image.format, View(bytes)));
        for (size_t length = 0; length < bytes.size(); ++length) {
            ASSERT_FALSE(ImageBytesComplete(image.format, View(bytes.substr(0, length))))
                << "cut to " << length << " of " << bytes.size() << " bytes";
        }
    }
}

TEST_F(PlatformImages, CutDamagedMissingAndForeignFilesGiveNoBitmap) {
    REQUIRE_IMAGEMAGICK();
    WriteAllPatterns();
    std::vector<std::string> refused;
    for (const WrittenImage& image : kWrittenImages) {
        const std::string bytes = ReadBytes(At(FileOf(image.output)));
        const std::string name = FileOf(image.output);
        WriteBytes(At("half-" + name), bytes.substr(0, bytes.size() / 2));
        WriteBytes(At("less-one-" + name), bytes.substr(0, bytes.size() - 1));
        refused.push_back("half-" + name);
        refused.push_back("less-one-" + name);
    }
    // Complete structure, broken contents: the decoder itself has to refuse these.
    std::string png = ReadBytes(At("f.png"));
    size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    for (size_t i = idat + 8; i < idat + 24; ++i) png[i] = static_cast<char>(png[i] ^ 0x5A);
    WriteBytes(At("scrambled-data.png"), png);
    std::string bmp = ReadBytes(At("b.bmp"));
    bmp[28] = 7;  // seven bits a pixel
    WriteBytes(At("seven-bit-pixels.bmp"), bmp);
    std::string garbage;
    for (int i = 0; i < 600; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
    WriteBytes(At("garbage.jpg"), garbage);
    WriteBytes(At("bmp-signature-only.bmp"), "BM" + garbage);
    WriteBytes(At("text.gif"), "GIF is what this file claims to be\n");
    WriteBytes(At("empty.png"), "");
    ASSERT_EQ(mkdir(At("folder.bmp").c_str(), 0755), 0);
    WriteBytes(At("pattern.pbm"), "P1\n2 1\n0 1\n");  // a format Qt reads, but not a map's
    refused.insert(refused.end(), {"scrambled-data.png", "seven-bit-pixels.bmp", "garbage.jpg",
                                   "bmp-signature-only.bmp", "text.gif", "empty.png", "folder.bmp",
                                   "pattern.pbm", "pattern.ppm", "missing.bmp"});
    for (const std::string& name : refused) {
        EXPECT_EQ(Load(name), nullptr) << name;
    }
    EXPECT_EQ(SHLoadImageFile(nullptr), nullptr);
    EXPECT_EQ(SHLoadImageFile(u""), nullptr);
    EXPECT_TRUE(platform::Drawing().bitmaps.empty());  // nothing left behind by a refusal
}

TEST_F(PlatformImages, ContentDecidesTheFormatAndTheBmpOnlyLoaderTakesBmp) {
    REQUIRE_IMAGEMAGICK();
    WriteAllPatterns();
    for (const WrittenImage& image : kWrittenImages) {
        SCOPED_TRACE(image.name);
        // Renamed to the wrong suffix: the loaders go by the bytes.
        const std::string renamed = std::string("renamed-") + image.name + ".gif";
        WriteBytes(At(renamed), ReadBytes(At(FileOf(image.output))));
        EXPECT_NE(Load(renamed), nullptr);
        std::u16string path = platform::FromUtf8(At(renamed));
        EXPECT_EQ(SHLoadDIBitmap(path.c_str()) != nullptr, image.format == ImageFormat::Bmp);
    }
}

// TIFF, the container of GeoTIFF maps: decoded by Qt's TIFF reader in either byte order and
// with or without compression; taken by the BMP-only loader never, and cut or damaged never.
TEST_F(PlatformImages, TiffMapsDecodeToTheirPixelsAndCutOnesAreRefused) {
    REQUIRE_IMAGEMAGICK();
    WritePatternSource();
    const WrittenImage tiffs[] = {
        {"TiffUncompressed", "-compress None", "TIFF:k.tif", ImageFormat::Tiff, 0},
        {"TiffLzwBigEndian", "-compress LZW -endian MSB", "TIFF:l.tif", ImageFormat::Tiff, 0},
        {"TiffDeflateStripsOfTwoRows", "-compress Zip -define tiff:rows-per-strip=2", "TIFF:m.tif",
         ImageFormat::Tiff, 0},
    };
    for (const WrittenImage& image : tiffs) {
        SCOPED_TRACE(image.name);
        ASSERT_TRUE(Convert("pattern.ppm", image));
        const std::string name = FileOf(image.output);
        const std::string bytes = ReadBytes(At(name));
        ASSERT_EQ(SniffImageFormat(View(bytes)), ImageFormat::Tiff);
        EXPECT_TRUE(ImageBytesComplete(ImageFormat::Tiff, View(bytes)));
        HBITMAP handle = Load(name);
        ASSERT_NE(handle, nullptr);
        const BitmapObject* bitmap = platform::LiveBitmap(handle);
        ASSERT_EQ(bitmap->pixels.size(), static_cast<size_t>(kWidth * kHeight));
        int worst = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                worst = std::max(
                    worst, LargestChannelError(bitmap->pixels[y * kWidth + x], PatternAt(x, y)));
            }
        }
        EXPECT_EQ(worst, 0);
        const std::u16string path = platform::FromUtf8(At(name));
        EXPECT_EQ(SHLoadDIBitmap(path.c_str()), nullptr);
        // A cut that loses pixel data or the directory that finds them gives no bitmap; one
        // that loses only values of no use to the pixels (a resolution) may give the image.
        int wrong = 0;
        for (size_t length = 0; length < bytes.size(); ++length) {
            WriteBytes(At("cut.tif"), bytes.substr(0, length));
            HBITMAP cut = Load("cut.tif");
            if (cut == nullptr) continue;
            wrong += platform::LiveBitmap(cut)->pixels != bitmap->pixels;
            DeleteObject(cut);
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(DeleteObject(handle));
    }
    EXPECT_TRUE(platform::Drawing().bitmaps.empty());
}

// Palette entry i of RunLengthBmp's files, a colour of its own for each index.
uint32_t RunLengthColour(uint32_t index) {
    return 0xFF800000u | ((255 - index) << 8) | index;
}

// A run-length BMP of 8-bit indices with the given codes; by default only the end-of-bitmap
// code, a few bytes for any size, and structurally whole.
std::string RunLengthBmp(int32_t width, int32_t height, const std::string& codes = "\x00\x01"s) {
    std::string bytes;
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
    };
    const uint32_t offset = 14 + 40 + 256 * 4;
    const auto codeBytes = static_cast<uint32_t>(codes.size());
    bytes += "BM";
    put(offset + codeBytes, 4);
    put(0, 4);
    put(offset, 4);
    put(40, 4);
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);
    put(1, 2);          // planes
    put(8, 2);          // bits a pixel
    put(1, 4);          // run lengths of 8-bit indices
    put(codeBytes, 4);  // compressed size
    put(0, 4);
    put(0, 4);
    put(256, 4);  // colours used
    put(0, 4);
    for (uint32_t i = 0; i < 256; ++i) put(RunLengthColour(i) & 0x00FFFFFFu, 4);
    bytes += codes;
    return bytes;
}

// Codes may skip pixels: those keep index 0, never what the memory held before.
TEST_F(PlatformImages, PixelsARunLengthBmpSkipsTakeIndexZero) {
    struct Case {
        const char* name;
        std::string codes;
        const char* rows;  // 4 x 3 palette indices, top row first
    };
    const Case cases[] = {
        {"end of bitmap at once", "\x00\x01"s, "0000/0000/0000"},
        {"a run, then end of line", "\x02\x05\x00\x00\x03\x06\x00\x01"s, "0000/6660/5500"},
        {"a delta over a pixel and a row", "\x00\x02\x01\x01\x01\x07\x00\x01"s, "0000/0700/0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(At("runs.bmp"), RunLengthBmp(4, 3, c.codes));
        HBITMAP handle = Load("runs.bmp");
        ASSERT_NE(handle, nullptr);
        const BitmapObject* bitmap = platform::LiveBitmap(handle);
        ASSERT_EQ(bitmap->pixels.size(), 12u);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(bitmap->pixels[i], RunLengthColour(c.rows[i + i / 4] - '0')) << "pixel " << i;
        }
        EXPECT_TRUE(DeleteObject(handle));
    }
}

// The pattern as a 24-bit BMP, rows stored from the bottom (a positive height) or from the top
// (a negative one); both give the same pixels.
std::string PatternBmp(bool topDown) {
    std::string rows;
    for (int k = 0; k < kHeight; ++k) {
        const int y = topDown ? k : kHeight - 1 - k;
        std::string row;
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t p = PatternAt(x, y);
            row += {static_cast<char>(p), static_cast<char>(p >> 8), static_cast<char>(p >> 16)};
        }
        row.resize((row.size() + 3) / 4 * 4, '\0');
        rows += row;
    }
    std::string bytes;
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
    };
    bytes += "BM";
    put(54 + static_cast<uint32_t>(rows.size()), 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(kWidth, 4);
    put(static_cast<uint32_t>(topDown ? -kHeight : kHeight), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(static_cast<uint32_t>(rows.size()), 4);
    for (int field = 0; field < 4; ++field) put(0, 4);  // resolution and palette counts
    return bytes + rows;
}

TEST_F(PlatformImages, ABmpStoredTopDownGivesTheSamePixelsInBothLoaders) {
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top down" : "bottom up");
        WriteBytes(At("pattern.bmp"), PatternBmp(topDown));
        const std::u16string path = platform::FromUtf8(At("pattern.bmp"));
        for (HBITMAP handle : {SHLoadImageFile(path.c_str()), SHLoadDIBitmap(path.c_str())}) {
            ASSERT_NE(handle, nullptr);
            const BitmapObject* bitmap = platform::LiveBitmap(handle);
            ASSERT_EQ(bitmap->width, kWidth);
            ASSERT_EQ(bitmap->height, kHeight);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    ASSERT_EQ(bitmap->pixels[y * kWidth + x], PatternAt(x, y)) << x << "," << y;
                }
            }
            EXPECT_TRUE(DeleteObject(handle));
        }
    }
}

// A 1-bit PNG written by Qt: a few bytes a row compressed, 32 bits a pixel once decoded.
std::string OneBitPng(int width, int height) {
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes.toStdString();
}

TEST_F(PlatformImages, HeadersClaimingTooManyPixelsAreRefusedBeforeDecoding) {
    struct Case {
        const char* name;
        ImageFormat format;
        std::string bytes;
        int32_t width;
        int32_t height;
        bool loads;
    };
    // The small files show that the same kind of file loads when it fits. Over 2^28 pixels: a
    // 1-bit PNG just over (2^19 x 513), a few kilobytes of file; such BMPs Qt refuses itself.
    const Case cases[] = {
        {"bmp-small", ImageFormat::Bmp, RunLengthBmp(4, 2), 4, 2, true},
        {"bmp-width-over-2^24", ImageFormat::Bmp, RunLengthBmp((1 << 24) + 1, 1), 0, 0, false},
        {"bmp-height-over-2^24", ImageFormat::Bmp, RunLengthBmp(1, (1 << 24) + 1), 0, 0, false},
        {"png-small", ImageFormat::Png, OneBitPng(40, 17), 40, 17, true},
        {"png-over-2^28-pixels", ImageFormat::Png, OneBitPng(1 << 19, 513), 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ImageBytesComplete(c.format, View(c.bytes)));
        WriteBytes(At("claim"), c.bytes);
        HBITMAP handle = Load("claim");
        EXPECT_EQ(handle != nullptr, c.loads);
        if (handle == nullptr) continue;
        BITMAP record{};
        GetObjectW(handle, sizeof record, &record);
        EXPECT_EQ(record.bmWidth, c.width);
        EXPECT_EQ(record.bmHeight, c.height);
        DeleteObject(handle);
    }
}

// Literal files of each format, cut or padded where a structure walk can go wrong.
TEST(ImageFraming, StructureWalksFollowLengthsAndMarkers) {
    const std::string gifHead = "GIF89a\x01\x00\x01\x00\x80\x00\x00"s + "\0\0\0\xFF\xFF\xFF"s;
    const std::string gifImage = "\x2C\0\0\0\0\x01\0\x01\0\0"s + "\x02\x02\x44\x01\x00"s;
    const std::string pngSig = "\x89PNG\r\n\x1A\n"s;
    const std::string iend = "\0\0\0\0IEND\xAE\x42\x60\x82"s;
    struct Case {
        const char* name;
        ImageFormat format;
        std::string bytes;
        bool complete;
    };
    const Case cases[] = {
        {"gif-whole", ImageFormat::Gif, gifHead + gifImage + "\x3B", true},
        {"gif-extension-then-image", ImageFormat::Gif,
         gifHead + "\x21\xF9\x04\x01\0\0\0\0"s + gifImage + "\x3B", true},
        {"gif-no-image", ImageFormat::Gif, gifHead + "\x3B", false},
        {"gif-unknown-block", ImageFormat::Gif, gifHead + "\x99" + gifImage + "\x3B", false},
        {"gif-sub-block-longer-than-file", ImageFormat::Gif,
         gifHead + "\x2C\0\0\0\0\x01\0\x01\0\0\x02\x40\x44\x3B"s, false},
        {"png-iend-only", ImageFormat::Png, pngSig + iend, true},
        {"png-chunk-past-end", ImageFormat::Png, pngSig + "\0\0\x10\0IDAT"s + iend, false},
        {"png-length-over-2^31", ImageFormat::Png, pngSig + "\xFF\xFF\xFF\xF0IDAT"s + iend, false},
        {"jpeg-stuffed-ff-and-restart-in-scan", ImageFormat::Jpeg,
         "\xFF\xD8\xFF\xDA\0\x02\x12\xFF\x00\x34\xFF\xD3\x56\xFF\xFF\xD9"s, true},
        {"jpeg-eoi-inside-a-segment", ImageFormat::Jpeg,
         "\xFF\xD8\xFF\xE1\0\x04\xFF\xD9\xFF\xDA\0\x02\x12"s, false},
        {"jpeg-no-scan", ImageFormat::Jpeg, "\xFF\xD8\xFF\xD9"s, false},
        {"jpeg-segment-length-below-2", ImageFormat::Jpeg, "\xFF\xD8\xFF\xE0\0\x01\xFF\xD9"s,
         false},
        {"bmp-top-down-rows", ImageFormat::Bmp,
         "BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\xFE\xFF\xFF\xFF\x01\0\x18\0"s +
             std::string(24, '\0') + std::string(8, '\x7F'),
         true},
        {"bmp-top-down-rows-one-short", ImageFormat::Bmp,
         "BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\xFE\xFF\xFF\xFF\x01\0\x18\0"s +
             std::string(24, '\0') + std::string(7, '\x7F'),
         false},
        {"bmp-pixel-offset-past-end", ImageFormat::Bmp,
         "BM\0\0\0\0\0\0\0\0\xFF\xFF\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0"s +
             std::string(24, '\0'),
         false},
        {"bmp-widest-and-tallest-claim", ImageFormat::Bmp,
         "BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x7F\x01\0\x20\0"s +
             std::string(24, '\0') + std::string(64, '\0'),
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SniffImageFormat(View(c.bytes)), c.format) << c.name;
        EXPECT_EQ(ImageBytesComplete(c.format, View(c.bytes)), c.complete) << c.name;
    }
}

}  // namespace
