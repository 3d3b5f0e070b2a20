#include "frontends/qt/edition_icon.h"

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <utility>

namespace qtfront {

QIcon EditionIcon() {
    QIcon icon;
    const QDir drawn(QStringLiteral(":/edition"), QStringLiteral("icon-*.png"));
    for (const QString& name : drawn.entryList()) {
        // Read as PNG outright: a reader left to tell the format asks every image format
        // plugin first, loading each.
        QImageReader reader(drawn.filePath(name), "png");
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(std::move(image)));
    }
    return icon;
}

namespace {

// Waits for the window's first paint, then sets the icon once that paint is through.
class FirstPaint : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                QGuiApplication::setWindowIcon(EditionIcon());
                deleteLater();
            });
        }
        return false;
    }
};

}  // namespace

void SetEditionIconAfterFirstPaint(QWidget& window) {
    window.installEventFilter(new FirstPaint(&window));
}

}  // namespace qtfront
