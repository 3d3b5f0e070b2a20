// The command bar as the shell shows it on Linux: a menu bar along the top edge over the map
// carrying the menu the program inserted, its "&" letters working as Alt+letter, and with the
// adornments a close button at the right end that sends WM_CLOSE to the main window.
#pragma once

#include <QMenuBar>
#include <vector>

#include "platform/frontend.h"
#include "platform/resources/resources.h"

class QToolButton;

namespace qtfront {

class QtFrontEnd;
class MenuKeeper;
class MenuEscape;

class CommandBarWidget : public QMenuBar {
  public:
    CommandBarWidget(QtFrontEnd& owner, QWidget* parent);

    // Shows, hides or rebuilds the bar as the shell state says.
    void Follow(const platform::ShellState& shell);
    // Lays the bar along the top edge of its parent.
    void Place();

  private:
    void Build(const MenuResource& menu);
    QAction* AddItem(QWidget& to, const MenuItem& item);
    void Post(UINT message, WPARAM wParam);

    QtFrontEnd& owner_;
    MenuKeeper* keeper_;  // keeps the pop-ups on the program's screen
    MenuEscape* escape_;  // closes them whole on Escape
    QToolButton* close_ = nullptr;
    const MenuResource* shown_ = nullptr;
    uint32_t marksShown_ = 0;    // the shell's marksChanged when last shown
    std::vector<QObject*> top_;  // the top level's pop-ups and items, children of the bar
};

}  // namespace qtfront
