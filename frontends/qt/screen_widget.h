// The top-level window: the screen surface at 1:1, with the stylus, the keys and closing
// turned into the main window's messages.
#pragma once

#include <QWidget>

class QTouchEvent;

#include "platform/win_types.h"

namespace qtfront {

class QtFrontEnd;
class MenuBarWidget;
class CommandBarWidget;

// The virtual-key code of a Qt key, or 0 for a key the program has no code for.
UINT VirtualKeyOf(int qtKey);
// MOD_* flags of Qt's keyboard modifiers.
DWORD KeyModifiersOf(Qt::KeyboardModifiers modifiers);

class ScreenWidget : public QWidget {
  public:
    ScreenWidget(QtFrontEnd& owner, QSize size);

    void SetBars(MenuBarWidget* menuBar, CommandBarWidget* commandBar) {
        menuBar_ = menuBar;
        commandBar_ = commandBar;
    }
    // The commands a wheel notch or a pinch by a factor of 2 posts to the main window, in
    // (finer) and out; 0 for none (the wheel and pinches then do nothing, and fingers on a
    // touch screen are left to Qt, which makes mouse events of them).
    void SetZoomCommands(UINT in, UINT out) {
        zoomIn_ = in;
        zoomOut_ = out;
    }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void PostStylus(UINT message, QPoint at);
    void PostZoom(int steps);
    bool NativeGesture(QEvent* event);
    bool Touch(QTouchEvent* event);

    QtFrontEnd& owner_;
    MenuBarWidget* menuBar_ = nullptr;
    CommandBarWidget* commandBar_ = nullptr;
    bool stylusDown_ = false;
    UINT zoomIn_ = 0;
    UINT zoomOut_ = 0;
    int wheel_ = 0;       // eighths of a degree turned and not yet a whole notch
    double pinch_ = 1.0;  // the scale of the pinch since its last step
    // The touch sequence on the map: the finger that is the stylus (-1 for none), and the
    // fingers' distance at the pinch's last step (0 before a second finger lands).
    int touchStylus_ = -1;
    QPoint touchStylusAt_;
    double touchDistance_ = 0.0;
    bool pinched_ = false;  // two fingers were down: the rest of the sequence is no stylus
};

}  // namespace qtfront
