#include "frontends/qt/menu_escape.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

namespace qtfront {

bool MenuEscape::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || qobject_cast<QMenu*>(watched) == nullptr ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) {
        return false;
    }
    // Innermost first, down to the menu that the bar opened.
    while (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        open->close();
        if (QApplication::activePopupWidget() == open) break;
    }
    return true;
}

}  // namespace qtfront
