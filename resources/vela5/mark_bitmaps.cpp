// Each mark is a square of one pure colour: 6 x 6 for the large marks, 2 x 2 for the small.
#include "resources/vela5/mark_bitmaps.h"

#include <array>
#include <cstdint>

#include "resources/vela5/command_ids.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

template <int Side>
constexpr std::array<uint32_t, Side * Side> Square(uint32_t colour) {
    std::array<uint32_t, Side * Side> pixels{};
    pixels.fill(colour);
    return pixels;
}

constexpr auto largeRed = Square<6>(kRed);
constexpr auto largeGreen = Square<6>(kGreen);
constexpr auto smallGreen = Square<2>(kGreen);
constexpr auto smallRed = Square<2>(kRed);

}  // namespace

const BitmapResource markBitmaps[4] = {
    {IDB_LARGE_RED_MARK, 6, 6, largeRed},
    {IDB_LARGE_GREEN_MARK, 6, 6, largeGreen},
    {IDB_SMALL_GREEN_MARK, 2, 2, smallGreen},
    {IDB_SMALL_RED_MARK, 2, 2, smallRed},
};
