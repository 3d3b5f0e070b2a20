// The one fixed palette of 8-bit bitmaps, and the nearest entry of any colour. Internal to
// platform/.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// Colours as 0x00RRGGBB, the layout of 32-bit pixels without their alpha.
extern const std::array<uint32_t, 256> kPalette;

inline uint32_t PaletteArgb(uint8_t index) {
    return 0xFF000000u | kPalette[index];
}

// Recent answers of NearestIndex: a copy onto an 8-bit surface meets few distinct colours.
struct PaletteCache {
    std::array<uint32_t, 4096> keys{};  // the colour with bit 24 set; 0 for an empty slot
    std::array<uint8_t, 4096> indexes{};
};

// The entry nearest to `rgb` (0x00RRGGBB; the high byte is ignored) by squared distance in
// RGB, the lowest index on a tie. An entry's own colour gives that entry.
uint8_t NearestIndex(PaletteCache& cache, uint32_t rgb);

// COLORREF (red + 256 green + 65536 blue) and 0x00RRGGBB swap red and blue.
constexpr uint32_t SwapRedBlue(uint32_t colour) {
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

}  // namespace platform
