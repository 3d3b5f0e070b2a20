// The built-in simulator: the bundled demo track, replayed.
#include <string_view>

#include "platform/serial/sources.h"

#ifndef MOVINGMAP_DATA_DIRS
#define MOVINGMAP_DATA_DIRS ""
#endif

namespace platform {

std::unique_ptr<SerialSource> OpenSimulatorSource() {
    // The data folders, colon-separated: the source tree's, then the installed one.
    std::string_view dirs = MOVINGMAP_DATA_DIRS;
    while (!dirs.empty()) {
        size_t colon = dirs.find(':');
        std::string path{dirs.substr(0, colon)};
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        if (path.empty()) continue;
        if (auto source = OpenReplaySource(path + "/track.nmea")) return source;
    }
    return nullptr;
}

}  // namespace platform
