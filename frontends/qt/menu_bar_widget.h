// The menu bar as the shell shows it on Linux: its buttons along the bottom edge over the map;
// the drop-down ones open the pop-ups of the bar's menu, the others send their commands.
#pragma once

#include <QWidget>

#include "platform/frontend.h"
#include "platform/resources/resources.h"

class QMenu;

namespace qtfront {

class QtFrontEnd;
class MenuKeeper;
class MenuEscape;

class MenuBarWidget : public QWidget {
  public:
    MenuBarWidget(QtFrontEnd& owner, QWidget* parent);

    // Shows, hides or rebuilds the bar as the shell state says.
    void Follow(const platform::ShellState& shell);
    // Lays the bar along the bottom edge of its parent.
    void Place();

  private:
    void Build(const MenuBarResource& bar, HINSTANCE module);
    void FillMenu(QMenu& menu, std::span<const MenuItem> items);
    void SendCommand(UINT command);

    QtFrontEnd& owner_;
    MenuKeeper* keeper_;  // keeps the pop-ups on the program's screen
    MenuEscape* escape_;  // closes them whole on Escape
    const MenuBarResource* shown_ = nullptr;
    uint32_t marksShown_ = 0;  // the shell's marksChanged when last shown
};

}  // namespace qtfront
