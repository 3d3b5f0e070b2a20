// The default font, DejaVu Sans at 11 pixels, and the sizes CreateFontIndirectW asks for, found
// at their Debian paths or through fontconfig.
#include "platform/drawing/default_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/drawing/drawing_objects.h"

namespace platform {

// 11 pixels to the em give lines of 14 pixels (ascent 11, descent 3): a line fits the program's
// 80 x 15 label boxes, and so do about 12 characters, as many as a label holds.
constexpr FT_UInt kPixelsPerEm = 11;
// Labels use at most 256 characters; text from elsewhere cannot grow the cache past this.
constexpr size_t kMostGlyphs = 4096;
constexpr char kDebianPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kDebianBoldPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct DefaultFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int ascent = 0;
    int lineHeight = 0;
    std::unordered_map<uint64_t, GlyphImage> glyphs;
    // The glyphs of the first 256 characters, antialiased and not, found without a hash:
    // labels are Latin-1. They point into `glyphs`, whose entries stay where they are.
    const GlyphImage* latin[2][256] = {};

    ~DefaultFont() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

namespace {

// The file fontconfig picks for `pattern`, or an empty name.
std::string FontconfigFile(const char* pattern) {
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return file;
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (wanted != nullptr) {
        FcConfigSubstitute(config, wanted, FcMatchPattern);
        FcDefaultSubstitute(wanted);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, wanted, &result);
        FcChar8* name = nullptr;
        if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch) {
            file = reinterpret_cast<const char*>(name);
        }
        if (match != nullptr) FcPatternDestroy(match);
        FcPatternDestroy(wanted);
    }
    FcConfigDestroy(config);
    return file;
}

bool OpenFace(DefaultFont& font, const std::string& path, FT_UInt pixelsPerEm) {
    if (path.empty() || FT_New_Face(font.library, path.c_str(), 0, &font.face) != 0) {
        font.face = nullptr;
        return false;
    }
    if (FT_Set_Pixel_Sizes(font.face, 0, pixelsPerEm) != 0) {
        FT_Done_Face(font.face);
        font.face = nullptr;
        return false;
    }
    // Size metrics are 26.6 fixed point, the ascender rounded up and the descender down.
    const FT_Size_Metrics& metrics = font.face->size->metrics;
    font.ascent = static_cast<int>((metrics.ascender + 63) >> 6);
    font.lineHeight = font.ascent + static_cast<int>((-metrics.descender + 63) >> 6);
    return true;
}

std::shared_ptr<DefaultFont> LoadFont(FT_UInt pixelsPerEm, bool bold) {
    auto font = std::make_shared<DefaultFont>();
    if (FT_Init_FreeType(&font->library) != 0) {
        font->library = nullptr;
        return nullptr;
    }
    // The Debian path first: the same glyphs wherever the tests run. Fontconfig only looks
    // when it is missing.
    if (bold) {
        if (OpenFace(*font, kDebianBoldPath, pixelsPerEm) ||
            OpenFace(*font, FontconfigFile("DejaVu Sans:bold"), pixelsPerEm) ||
            OpenFace(*font, FontconfigFile("sans-serif:bold"), pixelsPerEm)) {
            return font;
        }
    } else if (OpenFace(*font, kDebianPath, pixelsPerEm) ||
               OpenFace(*font, FontconfigFile("DejaVu Sans"), pixelsPerEm) ||
               OpenFace(*font, FontconfigFile("sans-serif"), pixelsPerEm)) {
        return font;
    }
    return nullptr;
}

GlyphImage Render(FT_Face face, char32_t character, bool antialiased) {
    GlyphImage image;
    const FT_Int32 flags =
        FT_LOAD_RENDER | (antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    if (FT_Load_Char(face, character, flags) != 0) return image;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        return image;
    }
    image.width = static_cast<int>(bitmap.width);
    image.height = static_cast<int>(bitmap.rows);
    image.coverage.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        uint8_t* out = image.coverage.data() + static_cast<size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0 ? 255 : 0;
            } else {
                out[x] = row[x];
            }
        }
        for (int x = 0; x < image.width;) {
            if (out[x] < 128) {
                ++x;
                continue;
            }
            const int begin = x;
            while (x < image.width && out[x] >= 128) ++x;
            image.spans.push_back({y, begin, x});
        }
    }
    return image;
}

}  // namespace

DefaultFont* TheDefaultFont() {
    DrawingObjects& s = Drawing();
    if (!s.defaultFontTried) {
        s.defaultFontTried = true;
        s.defaultFont = LoadFont(kPixelsPerEm, false);
    }
    return s.defaultFont.get();
}

DefaultFont* FontOfSize(int pixelsPerEm, bool bold) {
    if (pixelsPerEm == static_cast<int>(kPixelsPerEm) && !bold) return TheDefaultFont();
    DrawingObjects& s = Drawing();
    const int key = pixelsPerEm * 2 + (bold ? 1 : 0);
    auto it = s.sizedFonts.find(key);
    if (it == s.sizedFonts.end()) {
        it = s.sizedFonts.emplace(key, LoadFont(static_cast<FT_UInt>(pixelsPerEm), bold)).first;
    }
    return it->second.get();
}

int FontAscent(const DefaultFont& font) {
    return font.ascent;
}
int FontLineHeight(const DefaultFont& font) {
    return font.lineHeight;
}

const GlyphImage& GlyphOf(DefaultFont& font, char32_t character, bool antialiased) {
    const GlyphImage** latin =
        character < 256 ? &font.latin[antialiased ? 1 : 0][character] : nullptr;
    if (latin != nullptr && *latin != nullptr) return **latin;
    const uint64_t key = (static_cast<uint64_t>(character) << 1) | (antialiased ? 1 : 0);
    auto it = font.glyphs.find(key);
    if (it == font.glyphs.end()) {
        if (font.glyphs.size() >= kMostGlyphs) {
            font.glyphs.clear();
            std::fill_n(&font.latin[0][0], 2 * 256, nullptr);
        }
        it = font.glyphs.emplace(key, Render(font.face, character, antialiased)).first;
    }
    if (latin != nullptr) *latin = &it->second;
    return it->second;
}

}  // namespace platform
