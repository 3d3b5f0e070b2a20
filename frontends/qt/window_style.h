// The style of the window's widgets: the platform's, with its standard icons (the menu bar's
// overflow arrow, say) looked up when first painted rather than when a widget is made, and
// dialog buttons without icons, as the device's boxes have them. Looking an icon up reads the
// icon themes and loads every image format plugin of Qt, which a start need not wait for.
#pragma once

namespace qtfront {

// Sets the application's style; call once, after the QApplication is made.
void UseWindowStyle();

}  // namespace qtfront
