// Whether ImageMagick's convert is there to write the image files of the format tests.
#pragma once

#include <cstdio>
#include <cstring>

inline bool HaveImageMagick() {
    FILE* pipe = popen("convert -version 2>/dev/null", "r");
    if (pipe == nullptr) return false;
    char line[256] = {};
    bool found = fgets(line, sizeof line, pipe) != nullptr && strstr(line, "ImageMagick");
    pclose(pipe);
    return found;
}
