// Keeping the program's windows on its screen: the part of the window that shows the
// program's screen (VELA5_SCREEN, or the display), which a desktop may exceed.
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <functional>

class QWidget;

namespace qtfront {

// The frame a window manager (or Qt's offscreen platform) puts round a top-level widget: known
// once the widget's window exists, and on some systems only once it was shown.
QMargins FrameOf(const QWidget& window);

// Moves a top-level widget, frame included, so that it lies inside `area`, shrinking it first
// where it is larger.
void KeepInside(QWidget& window, const QRect& area);

// The same, centred in `area` first.
void CentreInside(QWidget& window, const QRect& area);

// Makes a top-level widget, frame included, cover `area`.
void Fill(QWidget& window, const QRect& area);

// A screen as small as a handheld's (such as 240 x 320, 480 x 640, 800 x 480), where a file
// dialog takes the whole screen.
bool IsSmallScreen(const QRect& area);

// Keeps the pop-up menus it watches inside the area `areaOf` gives when they open: a pop-up
// that would leave it by the right opens to the left of its parent menu instead.
class MenuKeeper : public QObject {
  public:
    MenuKeeper(std::function<QRect()> areaOf, QObject* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<QRect()> areaOf_;
};

}  // namespace qtfront
