// The edition's icon, drawn from its SVG when the program is built and carried as the Qt
// resources ":/edition/icon-<size>.png".
#pragma once

#include <QIcon>
#include <QWidget>

namespace qtfront {

// The icon at the sizes it was drawn at; a null icon when the executable carries none.
QIcon EditionIcon();

// The icon made the windows' icon just after `window` is first painted: X takes the icon at
// every size it has, which need not hold up the first frame.
void SetEditionIconAfterFirstPaint(QWidget& window);

}  // namespace qtfront
