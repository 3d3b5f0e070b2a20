// Escape on a pop-up menu, at any depth, closes the whole menu, so that the keys after it go to
// the map again. Qt's own Escape closes only the innermost sub-menu, one that the pointer may
// have opened in passing: the menu under it stays open and takes the keys that follow, as if
// they were lost (and under a menu bar Qt would keep them for the bar's keyboard mode).
#pragma once

#include <QObject>

namespace qtfront {

// Watches the pop-up menus it is installed on.
class MenuEscape : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qtfront
