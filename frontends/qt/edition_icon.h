// The edition's icon, drawn from the SVG its executable carries as the Qt resource
// ":/edition/icon.svg".
#pragma once

#include <QIcon>
#include <QWidget>

namespace qtfront {

// The icon, drawn at each size when that size is asked for; a null icon when the executable
// carries none.
QIcon EditionIcon();

// The icon made the windows' icon just after `window` is first painted: drawing it at every
// size takes about as long as the first frame itself.
void SetEditionIconAfterFirstPaint(QWidget& window);

}  // namespace qtfront
