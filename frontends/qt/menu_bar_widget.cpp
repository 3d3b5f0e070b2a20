#include "frontends/qt/menu_bar_widget.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

#include "frontends/qt/menu_escape.h"
#include "frontends/qt/menu_marks.h"
#include "frontends/qt/on_screen.h"
#include "frontends/qt/qt_frontend.h"
#include "platform/windows/windowing.h"

namespace qtfront {

MenuBarWidget::MenuBarWidget(QtFrontEnd& owner, QWidget* parent)
    : QWidget(parent),
      owner_(owner),
      keeper_(new MenuKeeper([&owner] { return owner.ScreenArea(); }, this)),
      escape_(new MenuEscape(this)) {
    setObjectName("menuBar");
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    hide();
}

void MenuBarWidget::Follow(const platform::ShellState& shell) {
    if (shell.menuBarButtons != shown_) {
        if (shell.menuBarButtons != nullptr) Build(*shell.menuBarButtons, shell.menuBarModule);
        shown_ = shell.menuBarButtons;
        marksShown_ = shell.marksChanged - 1;  // the new actions take the marks
    }
    if (marksShown_ != shell.marksChanged) {
        ShowMenuMarks(*this, shell);
        marksShown_ = shell.marksChanged;
    }
    bool visible = shell.menuBarExists && shell.menuBarVisible && shown_ != nullptr;
    if (visible) {
        Place();
        raise();
    }
    setVisible(visible);
}

void MenuBarWidget::Place() {
    if (parentWidget() == nullptr) return;
    // Along the bottom of the program's screen, which a full-screen window may exceed.
    platform::ScreenImage screen = platform::Screen();
    int width = std::min(screen.width, parentWidget()->width());
    // With a 320-pixel screen, a 480-pixel parent and a 30-pixel size hint, the bar starts at y
    // 290.
    int bottom = std::min(screen.height, parentWidget()->height());
    int height = sizeHint().height();
    setGeometry(0, bottom - height, width, height);
}

void MenuBarWidget::Build(const MenuBarResource& bar, HINSTANCE module) {
    for (QWidget* old : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->deleteLater();
    }
    const MenuResource* menu = platform::FindMenu(module, bar.menu);
    for (const MenuBarButton& entry : bar.buttons) {
        WCHAR caption[64] = {};
        LoadStringW(module, entry.caption, caption, 64);
        auto* button = new QPushButton(QString::fromUtf16(caption), this);
        button->setEnabled((entry.state & TBSTATE_ENABLED) != 0);
        button->setFocusPolicy(Qt::NoFocus);
        layout()->addWidget(button);

        bool dropDown = (entry.style & TBSTYLE_DROPDOWN) != 0 && entry.popup != MENUBAR_NO_POPUP &&
                        menu != nullptr && entry.popup < menu->items.size();
        if (!dropDown) {
            UINT command = entry.command;
            connect(button, &QPushButton::clicked, this, [this, command] { SendCommand(command); });
            continue;
        }
        // A pop-up, not QPushButton::setMenu: that one runs a nested event loop of its own,
        // which would stop the program's loop while the menu is open. Its items are made when
        // it first opens, which a start need not wait for.
        auto* popup = new QMenu(button);
        std::span<const MenuItem> items = menu->items[entry.popup].popup;
        connect(button, &QPushButton::clicked, popup, [this, button, popup, items] {
            if (popup->isEmpty()) {
                FillMenu(*popup, items);
                ShowMenuMarks(*popup, platform::Shell());  // the new items take the marks
            }
            // Opened upwards: the bar lies along the bottom of the screen. A menu taller than
            // the room above the bar takes the screen from its top and scrolls.
            QPoint corner = button->mapToGlobal(QPoint(0, 0));
            const int top = parentWidget()->mapToGlobal(QPoint(0, 0)).y();
            const int room = corner.y() - top;
            popup->setMaximumHeight(room);
            const int height = std::min(popup->sizeHint().height(), room);
            popup->popup(QPoint(corner.x(), corner.y() - height));
        });
    }
}

void MenuBarWidget::FillMenu(QMenu& menu, std::span<const MenuItem> items) {
    menu.installEventFilter(keeper_);
    menu.installEventFilter(escape_);
    for (const MenuItem& item : items) {
        QString text = QString::fromUtf16(item.text != nullptr ? item.text : u"");
        if (!item.popup.empty()) {
            FillMenu(*menu.addMenu(text), item.popup);
            continue;
        }
        QAction* action = menu.addAction(text);
        action->setData(item.id);
        UINT command = item.id;
        connect(action, &QAction::triggered, this, [this, command] { SendCommand(command); });
    }
}

void MenuBarWidget::SendCommand(UINT command) {
    HWND main = platform::MainWindow();
    if (main == nullptr) return;
    owner_.Deliver([main, command] {
        // The id goes in the low word, cut to 16 bits, with 0 in the high word, as Windows reports
        // a menu choice.
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    });
    owner_.NoteDelivered();
}

}  // namespace qtfront
