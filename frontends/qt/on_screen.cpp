/*
 * Fits windows and menus into a given screen rectangle, counting the window's frame as part of its
 * size. KeepInside does the main work, first shrinking and then moving; CentreInside and
 * MenuKeeper choose a position and let it correct the result. MenuKeeper does this each time a
 * watched menu is shown, asking for the area afresh.
 */
#include "frontends/qt/on_screen.h"

#include <QEvent>
#include <QMenu>
#include <QWidget>
#include <algorithm>

namespace qtfront {

QMargins FrameOf(const QWidget& window) {
    QRect frame = window.frameGeometry();
    QRect inner = window.geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                    frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

void KeepInside(QWidget& window, const QRect& area) {
    if (area.isEmpty()) return;
    QMargins frame = FrameOf(window);
    QSize room = area.marginsRemoved(frame).size();
    QSize size = window.size().boundedTo(room);
    if (size != window.size()) {
        // The limits come down first, because resize() would not go below a larger minimum size.
        window.setMinimumSize(window.minimumSize().boundedTo(size));
        window.setMaximumSize(window.maximumSize().boundedTo(size));
        window.resize(size);
    }
    QRect placed = window.frameGeometry();
    // QRect's right() is left + width - 1, hence the + 1: in an area 240 wide from 0, a frame 100
    // wide at x 200 moves to 140.
    int x = std::clamp(placed.x(), area.left(), area.right() + 1 - placed.width());
    int y = std::clamp(placed.y(), area.top(), area.bottom() + 1 - placed.height());
    if (QPoint(x, y) != placed.topLeft()) window.move(x, y);
}

void CentreInside(QWidget& window, const QRect& area) {
    QRect frame = window.frameGeometry();
    // move() places the frame, as frameGeometry() tells it.
    window.move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
    KeepInside(window, area);
}

void Fill(QWidget& window, const QRect& area) {
    window.setGeometry(area.marginsRemoved(FrameOf(window)));
}

bool IsSmallScreen(const QRect& area) {
    return area.width() < 800 || area.height() < 600;
}

MenuKeeper::MenuKeeper(std::function<QRect()> areaOf, QObject* parent)
    : QObject(parent), areaOf_(std::move(areaOf)) {}

bool MenuKeeper::eventFilter(QObject* watched, QEvent* event) {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu == nullptr || event->type() != QEvent::Show) return false;
    QRect area = areaOf_();
    QRect placed = menu->geometry();
    // A sub-menu that runs past the right edge goes to the left of the menu it opens from, and
    // so do the sub-menus opened from it.
    constexpr char kOpensLeft[] = "opensLeft";
    auto* from = qobject_cast<QMenu*>(menu->parentWidget());
    bool left = from != nullptr && from->isVisible() &&
                (placed.right() > area.right() || from->property(kOpensLeft).toBool());
    // Stored at each showing, so a sub-menu can read its parent's direction, and a menu that fits
    // again next time loses the mark.
    menu->setProperty(kOpensLeft, left);
    if (left) {
        placed.moveRight(from->geometry().left() - 1);
        menu->move(placed.topLeft());
    }
    KeepInside(*menu, area);
    return false;
}

}  // namespace qtfront
