// TIFF pyramids by libtiff: the images of the file listed once, each level then read by
// TIFFReadRGBATile or TIFFReadRGBAStrip, which turn any photometric into colours.
#include "platform/coordinates/tiff_pyramid.h"

#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <new>
#include <vector>

#include "platform/files/handles.h"

namespace {

// Images one file may hold in its main chain, and sub-images of the full image.
constexpr int32_t kMostImages = 64;
// Tiles or strips of one level: their offsets alone are 32 MiB at this count.
constexpr uint64_t kMostStriles = uint64_t{1} << 22;
// What one allocation of libtiff may take (a level's offsets, one decoded tile or strip).
constexpr tmsize_t kMostTiffAllocation = tmsize_t{128} << 20;
// One decoded strip, and the decoded strips kept: a few hundred rows of a wide image, so that
// the map drawing a band of its window's blocks, row of blocks after row, decodes each strip
// once.
constexpr int64_t kMostStripBytes = int64_t{64} << 20;
constexpr int64_t kKeptStripBytes = int64_t{32} << 20;
// A striped image's virtual tiles: this wide, about this tall in whole strips.
constexpr int32_t kStripTileWidth = 256;
constexpr int32_t kStripTileRows = 256;

struct Level {
    uint64_t offset = 0;  // of the image's directory
    bool tiled = false;
    // 16-bit grey: 0 none, else PHOTOMETRIC_MINISBLACK + 1 or PHOTOMETRIC_MINISWHITE + 1.
    int32_t grey16 = 0;
    int32_t rowsPerStrip = 0;
    TiffLevel shape{};
};

int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;  // handled: nothing reaches stderr
}

int64_t Ceil(int64_t n, int64_t d) {
    return (n + d - 1) / d;
}

}  // namespace

struct TiffPyramidObject {
    TIFF* tiff = nullptr;
    std::vector<Level> levels;
    int32_t current = -1;  // the level whose directory libtiff has read
    std::vector<uint32_t> raster;
    // The strips decoded last, full width, top row first, in the output's colours.
    struct Strip {
        int32_t level;
        int64_t top;  // its first row
        uint64_t age;
        std::vector<uint32_t> pixels;
    };
    std::vector<Strip> strips;
    int64_t stripBytes = 0;
    uint64_t clock = 0;
};

namespace {

// The directory libtiff has read as a level: its size, its tiles or strips, all bounded, each
// tile or strip within the file. Null when it is one, else the refusal.
LPCWSTR DescribeLevel(TIFF* tiff, uint64_t fileSize, Level* level) {
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0) {
        return u"damaged TIFF file";
    }
    if (width > uint32_t{kMostTiffSide} || height > uint32_t{kMostTiffSide}) {
        return u"the TIFF image is more than 1048576 pixels on a side";
    }
    char why[1024];
    if (!TIFFRGBAImageOK(tiff, why)) return u"the TIFF's pixels are of a kind that has no colours";
    level->offset = TIFFCurrentDirOffset(tiff);
    level->shape.width = static_cast<int32_t>(width);
    level->shape.height = static_cast<int32_t>(height);
    level->tiled = TIFFIsTiled(tiff) != 0;
    uint16_t bits = 0, samples = 0, photometric = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    if (bits == 16 && samples == 1 &&
        (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE)) {
        level->grey16 = photometric + 1;
    }
    if (level->tiled) {
        uint32_t tileWidth = 0, tileHeight = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
        if (tileWidth == 0 || tileHeight == 0 || tileWidth > uint32_t{kMostTiffTileSide} ||
            tileHeight > uint32_t{kMostTiffTileSide}) {
            return u"the TIFF's tiles are more than 1024 pixels on a side; make a COG of it with "
                   u"gdal_translate -of COG";
        }
        level->shape.tileWidth = static_cast<int32_t>(tileWidth);
        level->shape.tileHeight = static_cast<int32_t>(tileHeight);
    } else {
        uint32_t rows = 0;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
        if (rows == 0 || rows > height) rows = height;
        if (rows > uint32_t{kMostTiffStripRows} || int64_t{width} * rows * 4 > kMostStripBytes) {
            return u"the TIFF's strips are too large to read by parts";
        }
        // Whole strips, as many as make about a square tile, fewer in a wide image: the tiles
        // one row of the map's 256-pixel blocks reads, up to four rows of them, must find their
        // strips kept, or each block would decode them again.
        int64_t strips = std::max<int64_t>(1, kStripTileRows / rows);
        while (strips > 1 && 4 * int64_t{width} * rows * strips * 4 > kKeptStripBytes) --strips;
        level->rowsPerStrip = static_cast<int32_t>(rows);
        level->shape.tileWidth = kStripTileWidth;
        level->shape.tileHeight = static_cast<int32_t>(rows * strips);
    }
    // Each tile or strip has an offset in the file, so a file has room for its count.
    const uint64_t striles = level->tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    if (striles == 0 || striles > kMostStriles || (striles > 1 && striles * 4 > fileSize)) {
        return u"the TIFF image claims more tiles than its file holds";
    }
    for (uint32_t s = 0; s < striles; ++s) {
        const uint64_t offset = TIFFGetStrileOffset(tiff, s);
        const uint64_t bytes = TIFFGetStrileByteCount(tiff, s);
        // Both 0: a tile left out (a sparse file), shown as background.
        if ((offset != 0 || bytes != 0) && (offset > fileSize || bytes > fileSize - offset)) {
            return u"damaged TIFF file: the file is cut short";
        }
    }
    return nullptr;
}

bool IsOverview(TIFF* tiff) {
    uint32_t kind = 0;
    return TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &kind) && kind == FILETYPE_REDUCEDIMAGE;
}

LPCWSTR ListLevels(TIFF* tiff, uint64_t fileSize, std::vector<Level>* levels) {
    Level full;
    if (LPCWSTR fault = DescribeLevel(tiff, fileSize, &full)) return fault;
    levels->push_back(full);
    // Overviews as sub-images of the full image (read before the chain moves on).
    std::vector<uint64_t> subImages;
    uint16_t count = 0;
    uint64_t* offsets = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_SUBIFD, &count, &offsets) && offsets != nullptr) {
        if (count > kMostImages) return u"the TIFF file holds more than 64 images";
        subImages.assign(offsets, offsets + count);
    }
    // Overviews in the main chain, as a cloud-optimised GeoTIFF holds them.
    for (int32_t images = 1; !TIFFLastDirectory(tiff); ++images) {
        if (images >= kMostImages) return u"the TIFF file holds more than 64 images";
        if (!TIFFReadDirectory(tiff)) break;
        if (!IsOverview(tiff)) continue;
        Level overview;
        if (LPCWSTR fault = DescribeLevel(tiff, fileSize, &overview)) return fault;
        levels->push_back(overview);
    }
    for (uint64_t offset : subImages) {
        if (!TIFFSetSubDirectory(tiff, offset) || !IsOverview(tiff)) continue;
        Level overview;
        if (LPCWSTR fault = DescribeLevel(tiff, fileSize, &overview)) return fault;
        levels->push_back(overview);
    }
    // Finest first, each level smaller than the one before it; others are no overviews of
    // this image.
    std::stable_sort(levels->begin() + 1, levels->end(),
                     [](const Level& p, const Level& q) { return p.shape.width > q.shape.width; });
    std::vector<Level> kept{levels->front()};
    for (size_t i = 1; i < levels->size() && kept.size() < size_t{kMostTiffLevels}; ++i) {
        const TiffLevel& last = kept.back().shape;
        const TiffLevel& next = (*levels)[i].shape;
        if (next.width < last.width && next.height <= last.height) kept.push_back((*levels)[i]);
    }
    *levels = std::move(kept);
    return nullptr;
}

bool Select(TiffPyramidObject* pyramid, int32_t level) {
    if (pyramid->current == level) return true;
    pyramid->current = -1;
    if (!TIFFSetSubDirectory(pyramid->tiff, pyramid->levels[level].offset)) return false;
    pyramid->current = level;
    return true;
}

// libtiff's ABGR, its colour associated with its alpha, laid on white as 0xFFRRGGBB.
uint32_t OnWhite(uint32_t abgr) {
    const uint32_t white = 255 - (abgr >> 24);
    const auto channel = [&](int shift) {
        return std::min<uint32_t>(255, ((abgr >> shift) & 255) + white);
    };
    return 0xFF000000u | channel(0) << 16 | channel(8) << 8 | channel(16);
}

// A tile of 16-bit grey, decoded here: libtiff's colour conversion of that kind skips too few
// bytes past the image's right edge, which garbles the tiles that the edge cuts.
bool ReadGrey16(TiffPyramidObject* pyramid, const Level& level, int32_t column, int32_t row,
                uint32_t* pixels) {
    const TiffLevel& shape = level.shape;
    const size_t count = static_cast<size_t>(shape.tileWidth) * shape.tileHeight;
    pyramid->raster.resize((count + 1) / 2);
    auto* samples = reinterpret_cast<uint16_t*>(pyramid->raster.data());
    const uint32_t tile =
        TIFFComputeTile(pyramid->tiff, static_cast<uint32_t>(column * shape.tileWidth),
                        static_cast<uint32_t>(row * shape.tileHeight), 0, 0);
    const auto bytes = static_cast<tmsize_t>(count * 2);
    if (TIFFReadEncodedTile(pyramid->tiff, tile, samples, bytes) != bytes) return false;
    const bool inverted = level.grey16 == PHOTOMETRIC_MINISWHITE + 1;
    for (int64_t y = 0; y < shape.tileHeight; ++y) {
        for (int64_t x = 0; x < shape.tileWidth; ++x) {
            const int64_t i = y * shape.tileWidth + x;
            const bool inside = column * int64_t{shape.tileWidth} + x < shape.width &&
                                row * int64_t{shape.tileHeight} + y < shape.height;
            uint32_t v = samples[i] >> 8;
            if (inverted) v = 255 - v;
            pixels[i] = inside ? 0xFF000000u | v * 0x010101u : 0xFFFFFFFFu;
        }
    }
    return true;
}

bool ReadTiled(TiffPyramidObject* pyramid, const Level& level, int32_t column, int32_t row,
               uint32_t* pixels) {
    if (level.grey16 != 0) return ReadGrey16(pyramid, level, column, row, pixels);
    const TiffLevel& shape = level.shape;
    const size_t w = static_cast<size_t>(shape.tileWidth);
    const size_t h = static_cast<size_t>(shape.tileHeight);
    pyramid->raster.resize(w * h);
    if (!TIFFReadRGBATileExt(pyramid->tiff, static_cast<uint32_t>(column * shape.tileWidth),
                             static_cast<uint32_t>(row * shape.tileHeight), pyramid->raster.data(),
                             1)) {
        return false;
    }
    // The raster's rows run from the bottom.
    for (size_t y = 0; y < h; ++y) {
        const uint32_t* from = pyramid->raster.data() + (h - 1 - y) * w;
        for (size_t x = 0; x < w; ++x) pixels[y * w + x] = OnWhite(from[x]);
    }
    return true;
}

// The rows of the strip of `level` from row `top`, decoded unless it is kept; the oldest kept
// strips make room.
const uint32_t* StripRows(TiffPyramidObject* pyramid, int32_t level, int64_t top) {
    for (TiffPyramidObject::Strip& strip : pyramid->strips) {
        if (strip.level == level && strip.top == top) {
            strip.age = ++pyramid->clock;
            return strip.pixels.data();
        }
    }
    const Level& place = pyramid->levels[static_cast<size_t>(level)];
    const int64_t width = place.shape.width;
    const int64_t rows = std::min<int64_t>(place.rowsPerStrip, place.shape.height - top);
    const int64_t bytes = width * place.rowsPerStrip * 4;
    while (!pyramid->strips.empty() && pyramid->stripBytes + bytes > kKeptStripBytes) {
        auto oldest = std::min_element(pyramid->strips.begin(), pyramid->strips.end(),
                                       [](const auto& p, const auto& q) { return p.age < q.age; });
        pyramid->stripBytes -= static_cast<int64_t>(oldest->pixels.size()) * 4;
        pyramid->strips.erase(oldest);
    }
    pyramid->raster.resize(static_cast<size_t>(width * place.rowsPerStrip));
    if (!TIFFReadRGBAStripExt(pyramid->tiff, static_cast<uint32_t>(top), pyramid->raster.data(),
                              1)) {
        return nullptr;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width * rows));
    // The raster's rows run from the bottom of the rows read.
    for (int64_t i = 0; i < rows; ++i) {
        const uint32_t* from = pyramid->raster.data() + (rows - 1 - i) * width;
        uint32_t* to = pixels.data() + i * width;
        for (int64_t x = 0; x < width; ++x) to[x] = OnWhite(from[x]);
    }
    pyramid->stripBytes += static_cast<int64_t>(pixels.size()) * 4;
    pyramid->strips.push_back({level, top, ++pyramid->clock, std::move(pixels)});
    return pyramid->strips.back().pixels.data();
}

bool ReadStriped(TiffPyramidObject* pyramid, int32_t level, int32_t column, int32_t row,
                 uint32_t* pixels) {
    const Level& place = pyramid->levels[static_cast<size_t>(level)];
    const TiffLevel& shape = place.shape;
    const int64_t left = int64_t{column} * shape.tileWidth;
    const int64_t across = std::min<int64_t>(shape.tileWidth, shape.width - left);
    const uint32_t* strip = nullptr;
    int64_t stripTop = -1;
    for (int64_t y = 0; y < shape.tileHeight; ++y) {
        uint32_t* to = pixels + y * shape.tileWidth;
        const int64_t imageRow = int64_t{row} * shape.tileHeight + y;
        if (imageRow >= shape.height) {
            std::fill(to, to + shape.tileWidth, 0xFFFFFFFFu);
            continue;
        }
        const int64_t top = imageRow / place.rowsPerStrip * place.rowsPerStrip;
        if (top != stripTop) {
            strip = StripRows(pyramid, level, top);
            if (strip == nullptr) return false;
            stripTop = top;
        }
        const uint32_t* from = strip + (imageRow - top) * shape.width + left;
        std::copy(from, from + across, to);
        std::fill(to + across, to + shape.tileWidth, 0xFFFFFFFFu);
    }
    return true;
}

}  // namespace

HTIFFPYRAMID OpenTiffPyramid(HANDLE file, int32_t* levelCount, LPCWSTR* fault) {
    *levelCount = 0;
    *fault = u"can't read file";
    auto* opened = platform::HandleAs<platform::FileObject>(file);
    if (opened == nullptr) return nullptr;
    // libtiff closes what it is given; the handle keeps its own descriptor.
    const int fd = dup(opened->fd);
    if (fd < 0) return nullptr;
    struct stat status;
    if (fstat(fd, &status) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return nullptr;
    }
    const auto fileSize = static_cast<uint64_t>(status.st_size);
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        close(fd);
        return nullptr;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMostTiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    // "m": read, not mapped; "D": the tiles' offsets read when a level is checked, not with
    // every directory.
    TIFF* tiff = TIFFFdOpenExt(fd, "map", "rmD", options);
    TIFFOpenOptionsFree(options);
    if (tiff == nullptr) {
        close(fd);
        *fault = u"not a TIFF file, or a damaged one";
        return nullptr;
    }
    auto* pyramid = new (std::nothrow) TiffPyramidObject;
    if (pyramid == nullptr) {
        TIFFClose(tiff);
        return nullptr;
    }
    pyramid->tiff = tiff;
    try {
        if (LPCWSTR refusal = ListLevels(tiff, fileSize, &pyramid->levels)) {
            *fault = refusal;
            CloseTiffPyramid(pyramid);
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        CloseTiffPyramid(pyramid);
        return nullptr;
    }
    *levelCount = static_cast<int32_t>(pyramid->levels.size());
    *fault = nullptr;
    return pyramid;
}

void CloseTiffPyramid(HTIFFPYRAMID pyramid) {
    if (pyramid == nullptr) return;
    TIFFClose(pyramid->tiff);
    delete pyramid;
}

void TiffPyramidLevel(HTIFFPYRAMID pyramid, int32_t level, TiffLevel* shape) {
    *shape = pyramid->levels[static_cast<size_t>(level)].shape;
}

BOOL ReadTiffTile(HTIFFPYRAMID pyramid, int32_t level, int32_t column, int32_t row,
                  uint32_t* pixels) {
    if (pyramid == nullptr || level < 0 || level >= static_cast<int32_t>(pyramid->levels.size()))
        return FALSE;
    const Level& place = pyramid->levels[static_cast<size_t>(level)];
    const TiffLevel& shape = place.shape;
    if (column < 0 || row < 0 || column >= Ceil(shape.width, shape.tileWidth) ||
        row >= Ceil(shape.height, shape.tileHeight)) {
        return FALSE;
    }
    try {
        if (!Select(pyramid, level)) return FALSE;
        const bool read = place.tiled ? ReadTiled(pyramid, place, column, row, pixels)
                                      : ReadStriped(pyramid, level, column, row, pixels);
        return read ? TRUE : FALSE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}
