/*
 * Wraps the screen's pixels in an image without copying them and has Qt encode it.
 */
#include "frontends/scripting/screenshot.h"

#include <QImage>
#include <QString>

namespace script {

bool WriteScreenshot(const platform::ScreenImage& screen, const std::string& path) {
    // QImage would read past the end of a shorter buffer; the product is taken in size_t, not int.
    if (screen.pixels == nullptr || screen.width <= 0 || screen.height <= 0 ||
        screen.pixels->size() < static_cast<size_t>(screen.width) * screen.height) {
        return false;
    }
    // RGB32 reads the pixels in place as 0xffRRGGBB.
    QImage image(reinterpret_cast<const uchar*>(screen.pixels->data()), screen.width, screen.height,
                 screen.width * 4, QImage::Format_RGB32);
    return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace script
