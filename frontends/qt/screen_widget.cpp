#include "frontends/qt/screen_widget.h"

#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QRegion>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "frontends/qt/command_bar_widget.h"
#include "frontends/qt/menu_bar_widget.h"
#include "frontends/qt/qt_frontend.h"
#include "platform/frontend.h"
#include "platform/windows/windowing.h"

namespace qtfront {
namespace {

constexpr WPARAM kLeftButtonHeld = 0x0001;  // wParam of stylus messages while it touches
constexpr int kWheelNotch = 120;            // eighths of a degree: one notch of a mouse wheel

}  // namespace

UINT VirtualKeyOf(int qtKey) {
    // Letters and digits have the same codes in both.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<UINT>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<UINT>(0x70 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Plus:
        case Qt::Key_Equal:  // + without Shift
            return VK_OEM_PLUS;
        case Qt::Key_Minus:
            return VK_OEM_MINUS;
        case Qt::Key_Backspace:
            return 0x08;
        case Qt::Key_Tab:
            return 0x09;
        case Qt::Key_Space:
            return 0x20;
        case Qt::Key_PageUp:
            return 0x21;
        case Qt::Key_PageDown:
            return 0x22;
        case Qt::Key_End:
            return 0x23;
        case Qt::Key_Home:
            return 0x24;
        case Qt::Key_Insert:
            return 0x2D;
        case Qt::Key_Delete:
            return 0x2E;
        default:
            return 0;
    }
}

DWORD KeyModifiersOf(Qt::KeyboardModifiers modifiers) {
    DWORD flags = 0;
    if (modifiers & Qt::AltModifier) flags |= MOD_ALT;
    if (modifiers & Qt::ControlModifier) flags |= MOD_CONTROL;
    if (modifiers & Qt::ShiftModifier) flags |= MOD_SHIFT;
    return flags;
}

ScreenWidget::ScreenWidget(QtFrontEnd& owner, QSize size) : owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    resize(size);
}

void ScreenWidget::paintEvent(QPaintEvent*) {
    platform::ScreenImage screen = platform::Screen();
    // 0xAARRGGBB words are what QImage's 32-bit formats hold; the alpha is not shown.
    QImage image(reinterpret_cast<const uchar*>(screen.pixels->data()), screen.width, screen.height,
                 screen.width * 4, QImage::Format_RGB32);
    QPainter painter(this);
    // White only where the window is larger than the screen: the image covers the rest.
    QRegion uncovered = QRegion(rect()).subtracted(QRect(0, 0, screen.width, screen.height));
    for (const QRect& part : uncovered) painter.fillRect(part, Qt::white);
    painter.drawImage(0, 0, image);
}

void ScreenWidget::resizeEvent(QResizeEvent*) {
    if (menuBar_ != nullptr) menuBar_->Place();
    if (commandBar_ != nullptr) commandBar_->Place();
    owner_.KeepModalsOnScreen();
}

void ScreenWidget::moveEvent(QMoveEvent*) {
    owner_.KeepModalsOnScreen();
}

void ScreenWidget::PostStylus(UINT message, QPoint at) {
    HWND main = platform::MainWindow();
    if (main == nullptr) return;
    // Client coordinates as the device reports them: 16 bits each, never negative here.
    auto x = static_cast<WORD>(std::clamp(at.x(), 0, 0xFFFF));
    auto y = static_cast<WORD>(std::clamp(at.y(), 0, 0xFFFF));
    owner_.Deliver([main, message, x, y] {
        PostMessageW(main, message, message == WM_LBUTTONUP ? 0 : kLeftButtonHeld,
                     MAKELPARAM(x, y));
    });
    owner_.NoteDelivered();
}

void ScreenWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    stylusDown_ = true;
    PostStylus(WM_LBUTTONDOWN, event->position().toPoint());
}

void ScreenWidget::mouseMoveEvent(QMouseEvent* event) {
    if (stylusDown_) PostStylus(WM_MOUSEMOVE, event->position().toPoint());
}

void ScreenWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !stylusDown_) return;
    stylusDown_ = false;
    PostStylus(WM_LBUTTONUP, event->position().toPoint());
}

void ScreenWidget::keyPressEvent(QKeyEvent* event) {
    HWND main = platform::MainWindow();
    UINT key = VirtualKeyOf(event->key());
    QString text = event->text();
    bool printable = text.size() == 1 && text[0].isPrint();
    if (main == nullptr || (key == 0 && !printable)) {
        QWidget::keyPressEvent(event);
        return;
    }
    DWORD modifiers = KeyModifiersOf(event->modifiers());
    // With Alt held the device reports a system key, as accelerators with Alt expect.
    bool alt = (modifiers & MOD_ALT) != 0;
    WPARAM character = printable ? text[0].unicode() : 0;
    owner_.Deliver([main, key, alt, modifiers, character] {
        if (key != 0) {
            platform::PostKeyMessage(main, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, modifiers);
        }
        // The character goes with its key, also one without a code of its own ("/" of the
        // accelerator Alt+"/"): the platform's TranslateMessage makes none.
        if (character != 0) {
            platform::PostKeyMessage(main, alt ? WM_SYSCHAR : WM_CHAR, character, modifiers);
        }
    });
    owner_.NoteDelivered();
}

void ScreenWidget::PostZoom(int steps) {
    HWND main = platform::MainWindow();
    if (main == nullptr || steps == 0) return;
    const UINT command = steps > 0 ? zoomIn_ : zoomOut_;
    const int count = steps > 0 ? steps : -steps;
    owner_.Deliver([main, command, count] {
        for (int i = 0; i < count; ++i) {
            PostMessageW(main, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
        }
    });
    owner_.NoteDelivered();
}

// Turned away from the user, the wheel zooms in; a touchpad's small steps add up to notches.
void ScreenWidget::wheelEvent(QWheelEvent* event) {
    if (zoomIn_ == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    if ((delta > 0) != (wheel_ > 0)) wheel_ = 0;  // turned back: start again
    wheel_ += delta;
    const int steps = wheel_ / kWheelNotch;
    wheel_ -= steps * kWheelNotch;
    PostZoom(steps);
    event->accept();
}

bool ScreenWidget::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::NativeGesture:
            return NativeGesture(event);
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            return Touch(static_cast<QTouchEvent*>(event));
        default:
            return QWidget::event(event);
    }
}

// A pinch (a touchpad's, or a touch screen's where the window system reports it so) zooms a
// level each time its scale doubles or halves.
bool ScreenWidget::NativeGesture(QEvent* event) {
    if (zoomIn_ == 0) return QWidget::event(event);
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
        case Qt::EndNativeGesture:
            pinch_ = 1.0;
            break;
        case Qt::ZoomNativeGesture: {
            pinch_ *= 1.0 + gesture->value();  // the scale's change since the last event
            int steps = 0;
            for (; pinch_ >= 2.0; pinch_ /= 2.0) ++steps;
            for (; pinch_ > 0.0 && pinch_ <= 0.5; pinch_ *= 2.0) --steps;
            if (!(pinch_ > 0.0)) pinch_ = 1.0;
            PostZoom(steps);
            break;
        }
        default:
            return QWidget::event(event);
    }
    event->accept();
    return true;
}

// Fingers on a touch screen's map. One finger is the stylus, as the mouse is; when a second
// lands, the stylus leaves where the first finger is, and the two pinch: a level each time
// their distance doubles or halves, until one of them lifts. A sequence this widget takes
// gets no mouse events from Qt, so those that start on a bar, or with no levels to step, are
// left to Qt, which makes the bars' clicks and the stylus of them.
bool ScreenWidget::Touch(QTouchEvent* event) {
    if (event->type() == QEvent::TouchBegin) {
        // Only a sequence taken here starts afresh: one passed on by a bar leaves the state.
        const bool screen = event->device() != nullptr &&
                            event->device()->type() == QInputDevice::DeviceType::TouchScreen;
        if (!screen || zoomIn_ == 0 || event->points().isEmpty() ||
            childAt(event->points().first().position().toPoint()) != nullptr) {
            event->ignore();
            return false;
        }
        touchStylus_ = -1;
        touchDistance_ = 0.0;
        pinched_ = false;
    }
    QPointF held[2];
    int count = 0;
    for (const QEventPoint& point : event->points()) {
        if (point.state() == QEventPoint::Released) continue;
        if (count < 2) held[count] = point.position();
        ++count;
        if (point.id() == touchStylus_) touchStylusAt_ = point.position().toPoint();
    }
    const bool ended = event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel;
    if (count >= 2 && !ended) {
        if (touchStylus_ >= 0) {
            PostStylus(WM_LBUTTONUP, touchStylusAt_);
            touchStylus_ = -1;
        }
        const double distance =
            std::max(1.0, std::hypot(held[1].x() - held[0].x(), held[1].y() - held[0].y()));
        if (!pinched_) {
            pinched_ = true;
            touchDistance_ = distance;
        } else if (touchDistance_ > 0.0) {
            int steps = 0;
            for (; distance >= touchDistance_ * 2.0; touchDistance_ *= 2.0) ++steps;
            for (; distance <= touchDistance_ / 2.0; touchDistance_ /= 2.0) --steps;
            PostZoom(steps);
        }
    } else if (pinched_) {
        touchDistance_ = 0.0;  // a finger lifted: the pinch is over until all have
    } else if (event->type() == QEvent::TouchBegin && count == 1) {
        const QEventPoint& point = event->points().first();
        touchStylus_ = point.id();
        touchStylusAt_ = point.position().toPoint();
        PostStylus(WM_LBUTTONDOWN, touchStylusAt_);
    } else if (touchStylus_ >= 0) {
        for (const QEventPoint& point : event->points()) {
            if (point.id() != touchStylus_) continue;
            if (point.state() == QEventPoint::Released || ended) {
                PostStylus(WM_LBUTTONUP, point.position().toPoint());
                touchStylus_ = -1;
            } else if (point.state() == QEventPoint::Updated) {
                PostStylus(WM_MOUSEMOVE, touchStylusAt_);
            }
        }
    }
    if (ended && touchStylus_ >= 0) {  // cancelled with the finger still down
        PostStylus(WM_LBUTTONUP, touchStylusAt_);
        touchStylus_ = -1;
    }
    event->accept();
    return true;
}

void ScreenWidget::closeEvent(QCloseEvent* event) {
    HWND main = platform::MainWindow();
    if (main == nullptr) {
        event->accept();
        return;
    }
    // The program decides: its window procedure destroys the window and ends the loop.
    event->ignore();
    owner_.Deliver([main] { PostMessageW(main, WM_CLOSE, 0, 0); });
    owner_.NoteDelivered();
}

}  // namespace qtfront
