#include "frontends/qt/command_bar_widget.h"

#include <QMenu>
#include <QToolButton>
#include <algorithm>

#include "frontends/qt/menu_escape.h"
#include "frontends/qt/menu_marks.h"
#include "frontends/qt/on_screen.h"
#include "frontends/qt/qt_frontend.h"
#include "platform/windows/windowing.h"

namespace qtfront {

CommandBarWidget::CommandBarWidget(QtFrontEnd& owner, QWidget* parent)
    : QMenuBar(parent),
      owner_(owner),
      keeper_(new MenuKeeper([&owner] { return owner.ScreenArea(); }, this)),
      escape_(new MenuEscape(this)) {
    setObjectName("commandBar");
    // Inside the window, where the device has it, not in a desktop's global menu.
    setNativeMenuBar(false);
    setAutoFillBackground(true);
    close_ = new QToolButton(this);
    close_->setObjectName("commandBarClose");
    close_->setText(QString(QChar(0x00D7)));  // a multiplication sign: the close cross
    close_->setToolTip(tr("Close"));
    close_->setAutoRaise(true);
    close_->setFocusPolicy(Qt::NoFocus);
    connect(close_, &QToolButton::clicked, this, [this] { Post(WM_CLOSE, 0); });
    setCornerWidget(close_, Qt::TopRightCorner);
    close_->hide();
    hide();
}

void CommandBarWidget::Follow(const platform::ShellState& shell) {
    if (shell.commandBarMenu != shown_) {
        clear();
        for (QObject* old : top_) delete old;  // with the pop-ups and items inside
        top_.clear();
        if (shell.commandBarMenu != nullptr) Build(*shell.commandBarMenu);
        shown_ = shell.commandBarMenu;
        marksShown_ = shell.marksChanged - 1;  // the new actions take the marks
    }
    if (marksShown_ != shell.marksChanged) {
        ShowMenuMarks(*this, shell);
        marksShown_ = shell.marksChanged;
    }
    close_->setVisible(shell.commandBarCloseButton);
    bool visible = shell.commandBarExists && shell.commandBarVisible;
    if (visible) {
        Place();
        raise();
    }
    setVisible(visible);
}

void CommandBarWidget::Place() {
    if (parentWidget() == nullptr) return;
    // Across the top of the program's screen, which a full-screen window may exceed.
    int width = std::min(platform::Screen().width, parentWidget()->width());
    setGeometry(0, 0, width, sizeHint().height());
}

void CommandBarWidget::Build(const MenuResource& menu) {
    for (const MenuItem& item : menu.items) {
        QAction* added = AddItem(*this, item);
        top_.push_back(added->menu() != nullptr ? static_cast<QObject*>(added->menu()) : added);
    }
}

QAction* CommandBarWidget::AddItem(QWidget& to, const MenuItem& item) {
    // The resource's "&" is Qt's mnemonic mark too.
    QString text = QString::fromUtf16(item.text != nullptr ? item.text : u"");
    if (!item.popup.empty()) {
        // QMenuBar and QMenu open their pop-ups with popup(), without a nested event loop
        // that would stop the program's own loop while a menu is open.
        auto* popup = new QMenu(text, &to);
        popup->installEventFilter(keeper_);
        popup->installEventFilter(escape_);
        for (const MenuItem& entry : item.popup) AddItem(*popup, entry);
        to.addAction(popup->menuAction());
        return popup->menuAction();
    }
    auto* action = new QAction(text, &to);
    action->setData(item.id);
    UINT command = item.id;
    connect(action, &QAction::triggered, this,
            [this, command] { Post(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0)); });
    to.addAction(action);
    return action;
}

void CommandBarWidget::Post(UINT message, WPARAM wParam) {
    HWND main = platform::MainWindow();
    if (main == nullptr) return;
    owner_.Deliver([main, message, wParam] { PostMessageW(main, message, wParam, 0); });
    owner_.NoteDelivered();
}

}  // namespace qtfront
