/*
 * Renders the SVG afresh into a transparent square pixmap for each size from 16 to 256 pixels, so
 * none of these is scaled from another.
 */
#include "frontends/qt/edition_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace qtfront {

QIcon EditionIcon() {
    QSvgRenderer drawing(QStringLiteral(":/edition/icon.svg"));
    QIcon icon;
    if (!drawing.isValid()) return icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        drawing.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace qtfront
