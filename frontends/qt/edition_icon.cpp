#include "frontends/qt/edition_icon.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIconEngine>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTimer>
#include <memory>
#include <utility>

namespace qtfront {

namespace {

// The drawing at the size asked for, when it is asked for: a window manager asks for a few
// sizes, a dialog for one.
class EditionIconEngine : public QIconEngine {
  public:
    explicit EditionIconEngine(std::shared_ptr<QSvgRenderer> drawing)
        : drawing_(std::move(drawing)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        drawing_->render(painter, rect);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    QIconEngine* clone() const override { return new EditionIconEngine(drawing_); }

  private:
    std::shared_ptr<QSvgRenderer> drawing_;
};

}  // namespace

QIcon EditionIcon() {
    auto drawing = std::make_shared<QSvgRenderer>(QStringLiteral(":/edition/icon.svg"));
    if (!drawing->isValid()) return {};
    return QIcon(new EditionIconEngine(std::move(drawing)));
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
