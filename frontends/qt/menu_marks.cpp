/*
 * Sets each command action's text and check from the shell's maps, keeping the original text on
 * the action so a later call can restore it.
 */
#include "frontends/qt/menu_marks.h"

#include <QAction>
#include <QMenu>

namespace qtfront {

void ShowMenuMarks(QWidget& bar, const platform::ShellState& shell) {
    for (QAction* action : bar.findChildren<QAction*>()) {
        // Actions that open a pop-up or carry no identifier are left alone.
        if (action->menu() != nullptr || !action->data().isValid()) continue;
        const UINT command = action->data().toUInt();
        // The resource's text, kept the first time a mark replaces it.
        if (!action->property("resourceText").isValid()) {
            action->setProperty("resourceText", action->text());
        }
        const auto text = shell.texts.find(command);
        action->setText(text != shell.texts.end() ? QString::fromStdU16String(text->second)
                                                  : action->property("resourceText").toString());
        const auto check = shell.checks.find(command);
        const bool checked = check != shell.checks.end() && check->second;
        // An item once checked stays checkable; one never checked is not made so.
        action->setCheckable(checked || action->isCheckable());
        // This emits toggled, not triggered, so no command is posted.
        action->setChecked(checked);
    }
}

}  // namespace qtfront
