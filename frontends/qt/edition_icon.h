// The edition's icon, drawn from the SVG its executable carries as the Qt resource
// ":/edition/icon.svg".
#pragma once

#include <QIcon>

namespace qtfront {

// The icon at the sizes desktops ask for; a null icon when the executable carries none.
QIcon EditionIcon();

}  // namespace qtfront
