// Message boxes: QMessageBox shown modeless to the platform, answered with CloseModal.
#include <QMessageBox>
#include <QPushButton>

#include "frontends/qt/modal_widgets.h"
#include "frontends/qt/qt_frontend.h"

namespace qtfront {

std::vector<BoxButton> BoxButtonsOf(UINT type) {
    switch (type & 0xF) {
        case MB_OKCANCEL:
            return {{IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel}};
        case 3:  // yes, no and cancel
            return {{IDYES, QMessageBox::Yes},
                    {IDNO, QMessageBox::No},
                    {IDCANCEL, QMessageBox::Cancel}};
        case MB_YESNO:
            return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}};
        default:
            return {{IDOK, QMessageBox::Ok}};
    }
}

QMessageBox* ShowMessageBox(QtFrontEnd& owner, QWidget* parent, std::u16string_view text,
                            std::u16string_view caption, UINT type) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowTitle(QString::fromUtf16(caption.data(), static_cast<qsizetype>(caption.size())));
    box->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    std::vector<BoxButton> buttons = BoxButtonsOf(type);
    QMessageBox::StandardButtons standard;
    for (const BoxButton& button : buttons) {
        standard |= static_cast<QMessageBox::StandardButton>(button.standardButton);
    }
    box->setStandardButtons(standard);
    // Closing the box by its frame or Escape is its cancel, or its only button.
    bool hasCancel = buttons.back().result == IDCANCEL;
    int escapeResult = hasCancel ? IDCANCEL : buttons.size() == 1 ? IDOK : IDNO;

    QObject::connect(box, &QMessageBox::finished, box, [&owner, box, buttons, escapeResult] {
        if (box->property(kClosedByProgram).toBool()) return;
        int result = escapeResult;
        QAbstractButton* clicked = box->clickedButton();
        for (const BoxButton& button : buttons) {
            if (clicked != nullptr &&
                box->standardButton(clicked) ==
                    static_cast<QMessageBox::StandardButton>(button.standardButton)) {
                result = button.result;
            }
        }
        platform::CloseModal(result);
        owner.NoteDelivered();
    });
    box->show();
    return box;
}

}  // namespace qtfront
