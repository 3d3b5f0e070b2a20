// The shell's marks on the menus' items (checks, texts in place of the resource's) shown on
// the actions of a bar's menus.
#pragma once

#include <QWidget>

#include "platform/frontend.h"

namespace qtfront {

// Every action under `bar` made for a command (its data holds the identifier) takes the check
// and the text the shell state gives that command, or its resource text without one.
void ShowMenuMarks(QWidget& bar, const platform::ShellState& shell);

}  // namespace qtfront
