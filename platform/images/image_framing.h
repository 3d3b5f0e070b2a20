// The image file formats the map loader takes, told apart by their first bytes, and
// whether a file's bytes hold its whole structure. The decoders accept a cut-off file as an
// image with a missing part, so the loader refuses such files by this check first. Internal
// to platform/.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

enum class ImageFormat { Unknown, Bmp, Jpeg, Gif, Png, Tiff };

// By signature only, whatever the file name says.
ImageFormat SniffImageFormat(std::span<const uint8_t> bytes);

// True when every part the format's structure announces lies within `bytes`: a BMP's pixel
// rows, a JPEG's segments and scans up to its end marker, a GIF's blocks up to its trailer, a
// PNG's chunks up to IEND, a TIFF's first directory (its reader checks its strips itself).
// Says nothing about the compressed data inside.
bool ImageBytesComplete(ImageFormat format, std::span<const uint8_t> bytes);

}  // namespace platform
