/*
 * Keeps the program's panel state and Qt's keyboard in step both ways. Since open_ takes a change
 * seen on either side first, Follow does not send the keyboard's own change back to it.
 */
#include "frontends/qt/input_panel.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace qtfront {

InputPanel::InputPanel() {
    QInputMethod* keyboard = QGuiApplication::inputMethod();
    QObject::connect(keyboard, &QInputMethod::visibleChanged, &context_, [this, keyboard] {
        open_ = keyboard->isVisible();
        platform::SetInputPanelOpen(open_);
    });
}

void InputPanel::Follow(const platform::ShellState& shell) {
    if (shell.inputPanelOpen == open_) return;
    open_ = shell.inputPanelOpen;
    if (open_) {
        QGuiApplication::inputMethod()->show();
    } else {
        QGuiApplication::inputMethod()->hide();
    }
}

}  // namespace qtfront
