// Screenshots of the screen surface as PNG files.
#pragma once

#include <string>

#include "platform/frontend.h"

namespace script {

// Writes the screen (0xAARRGGBB pixels; the alpha is ignored, the screen is opaque) to `path`
// as PNG; false when the file cannot be written.
bool WriteScreenshot(const platform::ScreenImage& screen, const std::string& path);

}  // namespace script
