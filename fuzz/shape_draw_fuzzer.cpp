// Loads one shapefile set from files the way the "Shape" command does, with no map loaded:
// a surface is generated from the set's box and every record is drawn onto it, so vertices
// far outside the box reach the projection and the line drawing. Inputs are laid out as for
// shape_fuzzer (two 2-byte little-endian lengths of the .shp and .shx parts, then those parts
// and the .dbf), so the two share their corpora.
#include <sys/stat.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/program_entry.h"
#include "base/app_state.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_path.h"
#include "platform/frontend.h"
#include "shape/byte_view.h"
#include "shape/shape_reader.h"
#include "shape/shape_set_loader.h"

namespace {

// A cap on work per input: surfaces 64 pixels wide, and none higher than this.
constexpr float kSurfaceScale = 1.0f / 16;
constexpr double kMostRows = 4096.0;

std::string ScratchDirectory() {
    std::string directory = FuzzScratchPath("shape_draw_fuzzer");
    mkdir(directory.c_str(), 0700);
    return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    static const std::string base = ScratchDirectory() + "/set.";
    static const std::u16string shpPath = [] {
        const std::string path = base + "shp";
        return std::u16string(path.begin(), path.end());
    }();
    size_t shpLength = data[0] | (data[1] << 8);
    size_t shxLength = data[2] | (data[3] << 8);
    data += 4;
    size -= 4;
    if (shpLength > size) shpLength = size;
    if (shxLength > size - shpLength) shxLength = size - shpLength;
    const uint8_t* shp = data;
    const uint8_t* shx = shp + shpLength;
    const uint8_t* dbf = shx + shxLength;
    const size_t dbfLength = size - shpLength - shxLength;

    // The surface's height follows the box; a set whose box asks for a tall one is skipped.
    ShapeIndex index{};
    FileWindow shpWindow = MemoryWindow({shp, static_cast<int64_t>(shpLength)});
    FileWindow shxWindow = MemoryWindow({shx, static_cast<int64_t>(shxLength)});
    if (ReadShapeIndex(&shpWindow, &shxWindow, &index) == kShapeReadOk && ShapeBoxUsable(index)) {
        const double aspect = (index.yMax - index.yMin) / (index.xMax - index.xMin);
        if (!(aspect * 1024.0 * kSurfaceScale <= kMostRows)) return 0;
    }

    platform::ResetPlatform();
    ResetAppState();
    appState.surfaceScale = kSurfaceScale;
    appState.autoColor = static_cast<int32_t>(shpLength & 1);
    appState.labelsOn = static_cast<int32_t>(shxLength & 1);
    WriteScratchFile(base + "shp", shp, shpLength);
    WriteScratchFile(base + "shx", shx, shxLength);
    WriteScratchFile(base + "dbf", dbf, dbfLength);

    if (LoadShapeSet(nullptr, shpPath.c_str())) {
        FUZZ_CHECK(appState.mapLoaded == 1 && appState.generatedMap == 1);
        FUZZ_CHECK(appState.mapSurfaceDc != nullptr && appState.backupSurfaceDc != nullptr);
    }
    return 0;
}
