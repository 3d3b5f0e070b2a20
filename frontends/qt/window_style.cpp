#include "frontends/qt/window_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QProxyStyle>

namespace qtfront {
namespace {

// A standard icon of the base style, looked up on its first use.
class StandardIconEngine : public QIconEngine {
  public:
    StandardIconEngine(const QStyle* style, QStyle::StandardPixmap which)
        : style_(style), which_(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    // Asked as widgets are made and sized; the base style has every standard icon.
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new StandardIconEngine(style_, which_); }

  private:
    const QIcon& Icon() {
        if (!looked_) {
            icon_ = style_->standardIcon(which_);
            looked_ = true;
        }
        return icon_;
    }

    const QStyle* style_;
    QStyle::StandardPixmap which_;
    bool looked_ = false;
    QIcon icon_;
};

class WindowStyle : public QProxyStyle {
  public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption*, const QWidget*) const override {
        return QIcon(new StandardIconEngine(baseStyle(), which));
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
        // A menu taller than a small screen scrolls instead of running off its edge.
        if (hint == SH_Menu_Scrollable) return 1;
        if (hint == SH_MessageBox_TextInteractionFlags) return Qt::NoTextInteraction;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

}  // namespace

void UseWindowStyle() {
    QApplication::setStyle(new WindowStyle);  // the application owns it
}

}  // namespace qtfront
