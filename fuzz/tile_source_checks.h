// The tile harnesses' checks of a tile source: a file opened as one, and each tile read from it.
#pragma once

#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/drawing/drawing.h"
#include "platform/tiles/tile_sources.h"

// A tile that came back is a bitmap of the given size; it is released.
inline void CheckTile(HBITMAP tile, int32_t width, int32_t height) {
    if (tile == nullptr) return;
    BITMAP info{};
    FUZZ_CHECK(GetObjectW(tile, sizeof info, &info) == sizeof info);
    FUZZ_CHECK(info.bmWidth == width && info.bmHeight == height);
    FUZZ_CHECK(DeleteObject(tile));
}

// Opens the file as a tile source: a source when opened, a reason when refused. An opened
// source is handed to `read`, then closed. Returns what the open returned.
template <typename Read>
int32_t OpenAndRead(const std::u16string& path, Read read) {
    HTILES source = nullptr;
    LPCWSTR fault = nullptr;
    const int32_t opened = OpenTileSource(path.c_str(), &source, &fault);
    FUZZ_CHECK(opened == kTilesOpened ? source != nullptr : source == nullptr);
    FUZZ_CHECK(opened != kTilesRefused || fault != nullptr);
    if (source != nullptr) read(source);
    CloseTileSource(source);
    return opened;
}
