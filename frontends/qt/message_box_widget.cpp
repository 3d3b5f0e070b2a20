// Message boxes: QMessageBox shown modeless to the platform, answered with CloseModal.
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "frontends/qt/modal_widgets.h"
#include "frontends/qt/on_screen.h"
#include "frontends/qt/qt_frontend.h"

namespace qtfront {
namespace {

// QMessageBox sizes itself for the display whenever it lays itself out; the program's screen
// may be smaller: there the text wraps to the screen's width, and the box stays on it.
class ProgramMessageBox : public QMessageBox {
  public:
    ProgramMessageBox(QtFrontEnd& owner, QWidget* parent) : QMessageBox(parent), owner_(owner) {}

  protected:
    bool event(QEvent* event) override {
        bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest && isVisible()) Fit(false);
        return handled;
    }

    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        Fit(true);
    }

  private:
    void Fit(bool centre) {
        QRect area = owner_.ScreenArea();
        int room = area.marginsRemoved(FrameOf(*this)).width();
        if (width() > room) {
            if (auto* label = findChild<QLabel*>("qt_msgbox_label")) label->setWordWrap(true);
            int fitted = room;
            int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(fitted)
                                                       : layout()->totalMinimumSize().height();
            setFixedSize(fitted, std::min(height, area.height()));
            // The new size asks for a layout again, which would undo it.
            QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
        }
        if (centre) {
            CentreInside(*this, area);
        } else {
            KeepInside(*this, area);
        }
    }

    QtFrontEnd& owner_;
};

}  // namespace

QMessageBox* NewMessageBox(QtFrontEnd& owner, QWidget* parent) {
    return new ProgramMessageBox(owner, parent);
}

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
    QMessageBox* box = NewMessageBox(owner, parent);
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
        owner.Deliver([result] { platform::CloseModal(result); });
        owner.NoteDelivered();
    });
    box->show();
    return box;
}

}  // namespace qtfront
