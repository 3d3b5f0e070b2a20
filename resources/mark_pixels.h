// The pixels of the four marks, which every edition lists under its own bitmap numbers: each
// mark is a square of one pure colour, 6 x 6 for the large marks, 2 x 2 for the small.
#pragma once

#include <array>
#include <cstdint>

namespace mark_pixels {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

template <int Side>
constexpr std::array<uint32_t, Side * Side> Square(uint32_t colour) {
    std::array<uint32_t, Side * Side> pixels{};
    pixels.fill(colour);
    return pixels;
}

inline constexpr auto largeRed = Square<6>(kRed);
inline constexpr auto largeGreen = Square<6>(kGreen);
inline constexpr auto smallGreen = Square<2>(kGreen);
inline constexpr auto smallRed = Square<2>(kRed);

}  // namespace mark_pixels
