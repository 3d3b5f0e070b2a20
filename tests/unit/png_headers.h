// PNG files of a few hundred bytes whose header claims any size: the IHDR chunk as given and
// an empty image.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

inline uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string Word(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

inline std::string Chunk(const std::string& type, const std::string& data) {
    return Word(static_cast<uint32_t>(data.size())) + type + data + Word(Crc32(type + data));
}

// Colour type 2 is RGB, 3 a palette (given one entry).
inline std::string PngClaiming(uint32_t width, uint32_t height, char colourType = 2) {
    const std::string ihdr =
        Word(width) + Word(height) + std::string{'\x08', colourType, '\0', '\0', '\0'};
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) +
           (colourType == 3 ? Chunk("PLTE", std::string(3, '\0')) : std::string()) +
           Chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + Chunk("IEND", "");
}

}  // namespace testing_support
