// The style of the window's widgets: the platform's, with its standard icons (the menu bar's
// overflow arrow, say) looked up when first painted rather than when a widget is made, dialog
// buttons without icons and message box text that cannot be selected, as the device's boxes
// have them. Looking an icon up reads the icon themes and loads every image format plugin of
// Qt, which a start need not wait for; selectable text makes the box's label lay its text out
// as a whole text document (about 5 M instructions for the start's warning).
#pragma once

namespace qtfront {

// Sets the application's style; call once, after the QApplication is made.
void UseWindowStyle();

}  // namespace qtfront
