// The program's modal windows as Qt widgets. Each is shown without a nested event loop of its
// own (never exec()): the platform's modal loop keeps running underneath and the person's
// answer reaches it through CloseModal, ConfirmFileDialog or PressDialogControl.
#pragma once

#include <QString>
#include <string_view>

#include "platform/dialogs/dialog_template.h"
#include "platform/frontend.h"

class QDialog;
class QFileDialog;
class QMessageBox;
class QWidget;

namespace qtfront {

class QtFrontEnd;

// Set on a modal window that the front end closes because the program's modal loop has
// already ended: its closing then answers nothing.
inline constexpr char kClosedByProgram[] = "closedByProgram";

// The buttons of a message box type (MB_OK, MB_OKCANCEL, 3 for yes-no-cancel, MB_YESNO) and
// the result of each, in the order they show.
struct BoxButton {
    int result;          // IDOK, IDCANCEL, IDYES, IDNO
    int standardButton;  // QMessageBox::StandardButton
};
std::vector<BoxButton> BoxButtonsOf(UINT type);

// A message box that keeps to the program's screen (QMessageBox fits itself to the display).
QMessageBox* NewMessageBox(QtFrontEnd& owner, QWidget* parent);
QMessageBox* ShowMessageBox(QtFrontEnd& owner, QWidget* parent, std::u16string_view text,
                            std::u16string_view caption, UINT type);

// A filter entry as QFileDialog reads it: "label (patterns)".
QString QtNameFilter(const platform::FileFilter& filter);
// Fills a small screen's `area` with the dialog, else keeps it inside.
void PlaceFileDialog(QFileDialog& dialog, const QRect& area);
QFileDialog* ShowFileDialog(QtFrontEnd& owner, QWidget* parent,
                            const platform::FileDialogRequest& request);

// A dialog made from its template; `origin` is the window's top-left corner on the screen,
// which the dialog's rectangle (in screen pixels) is relative to.
QDialog* ShowTemplateDialog(QtFrontEnd& owner, QWidget* parent, QPoint origin, HWND dialog,
                            const DialogTemplate& dialogTemplate);
// Shows the control's text as the program set it.
void RefreshDialogControl(QDialog& shown, HWND dialog, int control);

}  // namespace qtfront
