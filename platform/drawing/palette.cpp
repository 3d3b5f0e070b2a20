// The fixed palette: every colour the program draws, exactly, then a colour cube and greys.
#include "platform/drawing/palette.h"

#include <cstddef>

namespace platform {

namespace {

// The program's colours as 0x00RRGGBB, black first so that a new (all-zero) 8-bit bitmap is
// black. Pen and label colours, each as it is and dimmed (every component times 1/1.5 in
// single precision: 255 -> 170, 200 -> 133, 170 -> 113, 100 -> 66), the white fill, and the
// red and green marks with their inverses (cyan, magenta) that an inverted track stamp leaves.
constexpr uint32_t kProgramColours[] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0x646464,
    0xAA0000, 0x00AA00, 0x0000AA, 0x00AAAA, 0xAAAA00, 0xAA00AA, 0xAAAAAA, 0x424242, 0x006400,
    0x00C800, 0x710071, 0x000071, 0x717100, 0x007100, 0x717171, 0x710000, 0x004200, 0x008500,
};

constexpr int Grey(uint32_t rgb) {
    uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r == g && g == b ? static_cast<int>(r) : -1;
}

constexpr std::array<uint32_t, 256> BuildPalette() {
    std::array<uint32_t, 256> palette{};
    size_t count = 0;
    auto present = [&](uint32_t rgb) {
        for (size_t i = 0; i < count; ++i) {
            if (palette[i] == rgb) return true;
        }
        return false;
    };
    for (uint32_t rgb : kProgramColours) {
        if (!present(rgb)) palette[count++] = rgb;
    }
    // The 6 x 6 x 6 cube of the levels 0, 51, ..., 255.
    for (uint32_t r = 0; r <= 255; r += 51) {
        for (uint32_t g = 0; g <= 255; g += 51) {
            for (uint32_t b = 0; b <= 255; b += 51) {
                uint32_t rgb = (r << 16) | (g << 8) | b;
                if (!present(rgb)) palette[count++] = rgb;
            }
        }
    }
    // Greys at multiples of 8 that are more than 4 away from every grey already there.
    for (int level = 8; level < 256 && count < palette.size(); level += 8) {
        bool near = false;
        for (size_t i = 0; i < count; ++i) {
            int grey = Grey(palette[i]);
            if (grey >= 0 && grey - level <= 4 && level - grey <= 4) near = true;
        }
        if (near) continue;
        palette[count++] = static_cast<uint32_t>(level) * 0x010101u;
    }
    // Unused entries stay black, which the nearest search never picks over entry 0.
    return palette;
}

static_assert(BuildPalette()[255] != 0, "the palette has 256 distinct entries");

uint8_t NearestIndexUncached(uint32_t rgb) {
    const int r = static_cast<int>((rgb >> 16) & 0xFF);
    const int g = static_cast<int>((rgb >> 8) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        const uint32_t entry = kPalette[static_cast<size_t>(i)];
        const int dr = r - static_cast<int>(entry >> 16);
        const int dg = g - static_cast<int>((entry >> 8) & 0xFF);
        const int db = b - static_cast<int>(entry & 0xFF);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0) break;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

const std::array<uint32_t, 256> kPalette = BuildPalette();

uint8_t NearestIndex(PaletteCache& cache, uint32_t rgb) {
    rgb &= 0x00FFFFFFu;
    const uint32_t key = rgb | 0x01000000u;
    const size_t slot = (rgb * 2654435761u) >> 20;  // 12 bits of a multiplicative hash
    if (cache.keys[slot] != key) {
        cache.keys[slot] = key;
        cache.indexes[slot] = NearestIndexUncached(rgb);
    }
    return cache.indexes[slot];
}

}  // namespace platform
